#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The cells of a string grid without its fixed header row: model row r is grid row r + 1.
// Header texts are the horizontal header. Rows hold no storage until a cell of theirs is
// written, so a grid of 10000 mostly empty rows stays cheap. A cell's or header's tooltip is its
// text.
class StringGridModel final : public QAbstractTableModel
{
public:
    StringGridModel(int colCount, int dataRowCount, bool editable, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString text(int col, int dataRow) const; // empty outside the grid
    void setText(int col, int dataRow, const QString &text);
    QString headerText(int col) const;
    void setHeaderText(int col, const QString &text);
    void growTo(int dataRowCount); // appends empty rows up to dataRowCount
    void clearRows(int firstDataRow, int lastDataRow); // every cell of these rows, within the grid

private:
    int m_colCount;
    bool m_editable;
    QStringList m_header;
    std::vector<QStringList> m_rows; // a row's list stays empty until one of its cells is written
};
