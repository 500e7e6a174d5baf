#pragma once

#include "appdata/RecordContainer.h"
#include "appdata/SequenceGroup.h"

// The sequence groups of the "sequences_group" table, at most 1000 rows.
class SequencesContainer : public RecordContainer<SequenceGroup> {
public:
    static SequencesContainer* getInstance();

protected:
    void createTable() override;

private:
    template <class T> friend T* singletonInstance();
    SequencesContainer();

    void writeRow(const char* verb, const SequenceGroup& group) override;
};
