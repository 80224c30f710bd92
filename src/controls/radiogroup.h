#pragma once
// A group box of radio buttons in one column, each item with a text and a number attached to it
// (the id of what the item stands for). At most one item is chosen; ItemIndex() is -1 while none is.
#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption, QWidget *parent = nullptr);

    void Clear();
    void Add(const QString &text, int id);
    int Count() const { return int(FItems.size()); }
    QString ItemText(int index) const;
    int ItemId(int index) const;          // the number attached to the item
    QRadioButton *Button(int index) const;

    int ItemIndex() const;                // -1: nothing chosen
    void SetItemIndex(int index);         // -1 clears the choice; does not emit Clicked

signals:
    // The user chose another item (a click on the item already chosen changes nothing).
    void Clicked(int index);

private:
    struct TItem {
        QRadioButton *Button;
        int Id;
    };
    QVBoxLayout *FLayout;
    QButtonGroup *FGroup;
    QList<TItem> FItems;
    int FIndex = -1;
};
