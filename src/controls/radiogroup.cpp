#include "radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The widest an item asks to be: a longer text (the names come from the server) is cut at the
// group's edge rather than widening the window.
constexpr int kMaxItemWidth = 600;

}  // namespace

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent), FLayout(new QVBoxLayout(this)), FGroup(new QButtonGroup(this))
{
    FLayout->setAlignment(Qt::AlignTop);
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int index) {
        if (index == FIndex)
            return;
        FIndex = index;
        emit Clicked(index);
    });
}

void TRadioGroup::Clear()
{
    for (const TItem &item : FItems) {
        FGroup->removeButton(item.Button);
        delete item.Button;
    }
    FItems.clear();
    FIndex = -1;
}

void TRadioGroup::Add(const QString &text, int id)
{
    auto *button = new QRadioButton(text, this);
    button->setMinimumWidth(std::min(button->sizeHint().width(), kMaxItemWidth));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    FGroup->addButton(button, int(FItems.size()));
    FLayout->addWidget(button);
    FItems.append({button, id});
}

QString TRadioGroup::ItemText(int index) const
{
    return index >= 0 && index < Count() ? FItems[index].Button->text() : QString();
}

int TRadioGroup::ItemId(int index) const
{
    return index >= 0 && index < Count() ? FItems[index].Id : 0;
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return index >= 0 && index < Count() ? FItems[index].Button : nullptr;
}

int TRadioGroup::ItemIndex() const
{
    return FIndex;
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= Count()) {
        // An exclusive group keeps one button checked; lift that while clearing.
        FGroup->setExclusive(false);
        for (const TItem &item : FItems)
            item.Button->setChecked(false);
        FGroup->setExclusive(true);
        FIndex = -1;
        return;
    }
    FItems[index].Button->setChecked(true);
    FIndex = index;
}
