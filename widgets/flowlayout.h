#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right at their preferred sizes, each centred on its line, and goes
// on on a new line when the next one would not fit: a row of controls that never cuts a caption
// short in a narrow window, and grows higher instead.
class FlowLayout final : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items within rect (or only measures, when apply is false); returns the height used.
    int Arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};
