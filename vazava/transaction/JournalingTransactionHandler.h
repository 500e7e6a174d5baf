#pragma once

#include "vazava/pager/Page.h"
#include "vazava/transaction/AbstractTransactionHandler.h"

// The handler of a recorder disk: the records of a transaction are written into the journal page (the
// one page of track "JNAL") before they are applied, and the journal is emptied after. At open the
// journal left by an unclean stop is replayed: a transaction found applied whole is kept, one found
// applied in part is rolled back, newest record first.
class JournalingTransactionHandler : public AbstractTransactionHandler {
public:
    static constexpr uint32_t TrackFlags = 0xFFFFFFFFu;

    // Finds the journal, or makes one on a writable storage that has none.
    void init(Storage* storage) override;
    void close() override;

    // VazavaException "Journal error" when the journal still holds records that were not replayed, or
    // when the records do not fit in the journal page; nothing is applied then.
    void writeLogs() override;
    void clearLogs() override;
    void replay() override;

    Page& journalPage() { return _journal; }

private:
    void createJournal();
    // The page the journal is made on: a free page, else the media track's last page.
    uint32_t journalPageNumber();
    void load(uint32_t number, uint32_t checksum);
    void log(const char* text);

    Page _journal;
};
