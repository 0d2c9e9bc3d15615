// The mode buttons' look: while a run or a script holds the load the console disables
// them, and they must look so, lit or dark.
#include "console/ModeButton.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

double MeanBrightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

TEST(ModeButtonLook, ADisabledButtonIsDimmedLitOrDark)
{
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "lit" : "dark");
        QWidget panel;
        ModeButton button(QStringLiteral("ImageOperationModeCC"), QStringLiteral("LabelButtonOperationModeCC"),
                          QStringLiteral("CC Mode"), &panel);
        button.setActiveMode(active);
        button.resize(120, 44);
        const QImage enabled = button.grab().toImage();
        panel.setEnabled(false);
        const QImage disabled = button.grab().toImage();
        EXPECT_LT(MeanBrightness(disabled), MeanBrightness(enabled) - 5) << "a disabled mode button looks usable";
    }
}

} // namespace
