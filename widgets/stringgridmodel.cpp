/*
 * Holds a string grid's body cells and header texts for Qt's item views. A row's list gets storage
 * only at its first non-empty write. Writes that change cells, headers or the row count send the
 * matching model signal, so attached views repaint and listeners can measure new texts.
 */
#include "widgets/stringgridmodel.h"

#include <algorithm>

StringGridModel::StringGridModel(int colCount, int dataRowCount, bool editable, QObject *parent)
    : QAbstractTableModel(parent), m_colCount(colCount), m_editable(editable), m_rows(size_t(dataRowCount))
{
    m_header.resize(colCount);
}

int StringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colCount;
}

QVariant StringGridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    const QString cell = text(index.column(), index.row());
    // An empty cell answers no value for display and tooltip, so no tooltip pops up, but an empty
    // string for editing.
    return cell.isEmpty() && role != Qt::EditRole ? QVariant() : QVariant(cell);
}

bool StringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Edits go through setText so they raise the same dataChanged as writes from code.
    setText(index.column(), index.row(), value.toString());
    return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QString header = headerText(section);
    return header.isEmpty() && role == Qt::ToolTipRole ? QVariant() : QVariant(header);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return m_editable ? flags | Qt::ItemIsEditable : flags;
}

QString StringGridModel::text(int col, int dataRow) const
{
    if (col < 0 || dataRow < 0 || size_t(dataRow) >= m_rows.size())
        return {};
    // QStringList::value yields an empty string for a column past the row's list, which covers
    // rows still without storage.
    return m_rows[size_t(dataRow)].value(col);
}

void StringGridModel::setText(int col, int dataRow, const QString &text)
{
    QStringList &row = m_rows.at(size_t(dataRow));
    // An empty write to a row without storage is dropped without a signal, keeping the row free;
    // the first non-empty one sizes it to every column.
    if (row.isEmpty()) {
        if (text.isEmpty())
            return;
        row.resize(m_colCount);
    }
    row[col] = text;
    const QModelIndex cell = index(dataRow, col);
    emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

QString StringGridModel::headerText(int col) const
{
    return m_header.value(col);
}

void StringGridModel::setHeaderText(int col, const QString &text)
{
    m_header[col] = text;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void StringGridModel::growTo(int dataRowCount)
{
    const int oldCount = int(m_rows.size());
    if (dataRowCount <= oldCount)
        return;
    // Views are told of the new rows first: growing 10 rows to 15 announces rows 10 to 14.
    beginInsertRows(QModelIndex(), oldCount, dataRowCount - 1);
    m_rows.resize(size_t(dataRowCount));
    endInsertRows();
}

void StringGridModel::clearRows(int firstDataRow, int lastDataRow)
{
    const int first = std::max(firstDataRow, 0);
    const int last = std::min(lastDataRow, int(m_rows.size()) - 1);
    if (first > last)
        return;
    for (int row = first; row <= last; ++row)
        m_rows[size_t(row)].clear(); // back to a row without storage
    // One signal covers the whole cleared block, from column 0 to the last.
    emit dataChanged(index(first, 0), index(last, m_colCount - 1), {Qt::DisplayRole, Qt::EditRole});
}
