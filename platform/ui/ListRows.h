#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/ImageList.h"

namespace platform::ui {

// A row of a list view: its column texts, image index, data value and state image (0 none, 1 a clear
// check box, 2 a ticked one).
struct ListRow {
    std::vector<QString> texts;
    int image = -1;
    uintptr_t data = 0;
    uint8_t stateImage = 0;
};

// The rows and columns of a list view as plain vectors. Before the first column exists, rows keep their
// text in a bare column 0, which the first column takes over.
class ListRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The columns that were inserted (the bare column is none).
    int headingCount() const { return static_cast<int>(_columns.size()); }
    void insertHeading(int at, const QString& heading, Qt::Alignment alignment);
    bool setHeading(int column, const QString& heading);
    void removeHeading(int column);

    bool hasRow(int row) const { return row >= 0 && row < rowCount(); }
    const ListRow& row(int row) const { return _rows[static_cast<size_t>(row)]; }
    // Inserts the rows at once; their texts past the last column are dropped.
    void insertRowsAt(int at, std::vector<ListRow> rows);
    void removeRowsAt(int at, int count);

    void setText(int row, int column, const QString& text);
    QString text(int row, int column) const;
    void setImage(int row, int image);
    void setItemData(int row, uintptr_t data) { _rows[static_cast<size_t>(row)].data = data; }
    // Tells the change to stateImageChanged.
    void setStateImage(int row, uint8_t stateImage);
    // Every row gets a clear check box (one it had stays) or loses it, untold.
    void setCheckBoxes(bool on);
    // The state image of a row that changed, with the old one.
    std::function<void(int row, uint8_t before, uint8_t now)> stateImageChanged;

    // The images rows show in column 0; the list stays the caller's.
    void setImages(const gfx::ImageList* images);

private:
    QIcon iconOf(int image) const;
    void cutTexts(ListRow& row) const;

    struct Column {
        QString heading;
        Qt::Alignment alignment;
    };
    std::vector<Column> _columns;
    std::vector<ListRow> _rows;
    bool _bareColumn = false;
    const gfx::ImageList* _images = nullptr;
    // Icons made from the images, each with the key of the image it was made from.
    mutable std::vector<std::pair<qint64, QIcon>> _icons;
};

} // namespace platform::ui
