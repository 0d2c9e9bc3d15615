/*
 * Clears layouts and toggles button width policies. EmptyLayouts deletes widget and spacer items
 * only; nested layouts are taken out but kept for placing again.
 */
#include "ui/LayoutRearrange.h"

#include <QLayout>
#include <QPushButton>

void EmptyLayouts(std::initializer_list<QLayout*> layouts)
{
    for (QLayout* layout : layouts)
        while (QLayoutItem* item = layout->takeAt(0))
            if (!item->layout())
                delete item;
}

void SetButtonsShrinkable(std::initializer_list<QPushButton*> buttons, bool shrinkable)
{
    for (QPushButton* button : buttons)
        button->setSizePolicy(shrinkable ? QSizePolicy::Ignored : QSizePolicy::Minimum, button->sizePolicy().verticalPolicy());
}
