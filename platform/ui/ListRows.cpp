/*
 * Serves a list view's columns and rows to Qt views and tells them of changes. Each row holds
 * exactly columnCount() texts: adding or removing a column edits the rows too, and new rows are
 * fitted to that count before they go in. Structural changes run between Qt's begin and end calls,
 * while changes to one cell are followed by dataChanged. A tick made in the view arrives in
 * setData and takes the same path as one made by code, through setStateImage to the
 * stateImageChanged callback. setText, setImage, setStateImage, removeHeading and removeRowsAt
 * index unchecked, so callers must pass rows and columns that exist.
 */
#include "platform/ui/ListRows.h"

#include <QPixmap>
#include <algorithm>
#include <iterator>

namespace platform::ui {

int ListRows::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int ListRows::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // With no inserted column the count is 1 once rows have made the bare column, otherwise 0.
    return _columns.empty() ? (_bareColumn ? 1 : 0) : static_cast<int>(_columns.size());
}

QVariant ListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !hasRow(index.row())) {
        return QVariant();
    }
    const ListRow& line = row(index.row());
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column < line.texts.size() ? line.texts[column] : QString();
    case Qt::TextAlignmentRole:
        // The bare column has no Column entry, so its alignment is left to the view.
        return column < _columns.size() ? QVariant(static_cast<int>(_columns[column].alignment)) : QVariant();
    case Qt::DecorationRole:
        return column == 0 ? QVariant(iconOf(line.image)) : QVariant();
    case Qt::CheckStateRole:
        // An invalid value keeps the view from drawing a check box; state image 0 and columns past
        // the first end here.
        if (column != 0 || line.stateImage == 0) {
            return QVariant();
        }
        return line.stateImage == 2 ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool ListRows::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !hasRow(index.row())) {
        return false;
    }
    // Anything but Qt::Checked counts as clear, so a partly checked value gives state image 1.
    setStateImage(index.row(), value.toInt() == Qt::Checked ? 2 : 1);
    return true;
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only a row that already has a state image can be ticked by the user, and only in column 0.
    if (index.column() == 0 && hasRow(index.row()) && row(index.row()).stateImage != 0) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant ListRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= _columns.size()) {
        // The bare column ends up here as well, since it has no heading; Qt's default then numbers
        // the section from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const Column& column = _columns[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return column.heading;
    case Qt::TextAlignmentRole: return static_cast<int>(column.alignment);
    default: return QVariant();
    }
}

void ListRows::insertHeading(int at, const QString& heading, Qt::Alignment alignment) {
    // An index out of range is moved to the nearest end: 7 with two columns inserts at 2.
    at = std::clamp(at, 0, headingCount());
    if (_columns.empty() && _bareColumn) {
        // The first column takes over the rows' own text.
        _columns.push_back({heading, alignment});
        _bareColumn = false;
        // The column count stays 1 through the takeover, so views are told of a new heading and
        // not of a new column.
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    beginInsertColumns(QModelIndex(), at, at);
    _columns.insert(_columns.begin() + at, {heading, alignment});
    for (ListRow& line : _rows) {
        line.texts.insert(line.texts.begin() + at, QString());
    }
    endInsertColumns();
}

bool ListRows::setHeading(int column, const QString& heading) {
    if (column < 0 || column >= headingCount()) {
        return false;
    }
    _columns[static_cast<size_t>(column)].heading = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

void ListRows::removeHeading(int column) {
    // Dropping the last column outright would leave rows without any text slot. The count
    // therefore stays at 1, and only the heading and the texts go.
    if (_columns.size() == 1 && !_rows.empty()) {
        // The rows keep a bare column 0, without its texts.
        _columns.clear();
        _bareColumn = true;
        for (ListRow& line : _rows) {
            line.texts.front().clear();
        }
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
        return;
    }
    beginRemoveColumns(QModelIndex(), column, column);
    _columns.erase(_columns.begin() + column);
    for (ListRow& line : _rows) {
        line.texts.erase(line.texts.begin() + column);
    }
    endRemoveColumns();
}

void ListRows::cutTexts(ListRow& line) const {
    // Also lengthens a short row with empty texts: with three columns, a row of one text gets two
    // empty ones. Later indexing by column relies on this.
    line.texts.resize(static_cast<size_t>(columnCount()));
}

void ListRows::insertRowsAt(int at, std::vector<ListRow> rows) {
    if (rows.empty()) {
        return;
    }
    at = std::clamp(at, 0, rowCount());
    // The first rows of a list without columns need a column to live in; it must exist before
    // cutTexts asks for the count.
    if (columnCount() == 0) {
        beginInsertColumns(QModelIndex(), 0, 0);
        _bareColumn = true;
        endInsertColumns();
    }
    for (ListRow& line : rows) {
        cutTexts(line);
    }
    // Qt takes the last row inclusively: three rows at 2 are announced as 2 to 4.
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(rows.size()) - 1);
    _rows.insert(_rows.begin() + at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ListRows::removeRowsAt(int at, int count) {
    if (count <= 0) {
        return;
    }
    // The range is inclusive here too: two rows at 3 are announced as 3 to 4. Both must exist.
    beginRemoveRows(QModelIndex(), at, at + count - 1);
    _rows.erase(_rows.begin() + at, _rows.begin() + at + count);
    endRemoveRows();
}

void ListRows::setText(int row, int column, const QString& text) {
    _rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

QString ListRows::text(int row, int column) const {
    if (!hasRow(row) || column < 0) {
        return QString();
    }
    const std::vector<QString>& texts = _rows[static_cast<size_t>(row)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : QString();
}

void ListRows::setImage(int row, int image) {
    _rows[static_cast<size_t>(row)].image = image;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole});
}

void ListRows::setStateImage(int row, uint8_t stateImage) {
    ListRow& line = _rows[static_cast<size_t>(row)];
    const uint8_t before = line.stateImage;
    // An unchanged state stops here, so neither the views nor the callback hear of it.
    if (before == stateImage) {
        return;
    }
    line.stateImage = stateImage;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    // Called last, when the new state is stored and views already know it.
    if (stateImageChanged) {
        stateImageChanged(row, before, stateImage);
    }
}

void ListRows::setCheckBoxes(bool on) {
    for (ListRow& line : _rows) {
        // The state images are written directly, past stateImageChanged. Switching on turns 0 into
        // 1 and leaves a ticked 2 alone; switching off sets 0, so ticks are lost.
        line.stateImage = on ? std::max<uint8_t>(line.stateImage, 1) : 0;
    }
    if (!_rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
}

void ListRows::setImages(const gfx::ImageList* images) {
    _images = images;
    // Cached icons are indexed by image number and belong to the former list.
    _icons.clear();
    if (!_rows.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
    }
}

QIcon ListRows::iconOf(int image) const {
    // Without a list or with an index outside it, the row gets a null icon.
    if (!_images || image < 0 || image >= _images->getImageCount()) {
        return QIcon();
    }
    const QImage& source = _images->getImage(image);
    // Grows the cache when images were added to the list since the last call; icons already made
    // stay.
    if (_icons.size() < static_cast<size_t>(_images->getImageCount())) {
        _icons.resize(static_cast<size_t>(_images->getImageCount()));
    }
    auto& [key, icon] = _icons[static_cast<size_t>(image)];
    // The pixmap is made on first use and again when the image's cacheKey differs, which shows
    // that its pixels were replaced. Otherwise repeated painting reuses the icon.
    if (icon.isNull() || key != source.cacheKey()) {
        key = source.cacheKey();
        icon = QIcon(QPixmap::fromImage(source));
    }
    return icon;
}

} // namespace platform::ui
