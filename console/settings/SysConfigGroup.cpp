#include "console/settings/SysConfigGroup.h"

SysConfigGroup::SysConfigGroup(QWidget* parent) : QFrame(parent)
{
    // Framed like the dialog's own groups.
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}
