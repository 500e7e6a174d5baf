#pragma once

#include "appdata/Favorite.h"
#include "appdata/RecordContainer.h"

// The favorites of the "favorites" table, at most 1000 rows.
class FavoriteContainer : public RecordContainer<Favorite> {
public:
    static FavoriteContainer* getInstance();

protected:
    // Adds the group column to a table written before groups existed.
    void afterOpen() override;
    void createTable() override;

private:
    template <class T> friend T* singletonInstance();
    FavoriteContainer();

    void writeRow(const char* verb, const Favorite& favorite) override;
};
