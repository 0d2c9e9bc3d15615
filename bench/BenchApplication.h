#pragma once
// The application object of a benchmark that builds windows: it draws offscreen unless
// a platform is asked for (QT_QPA_PLATFORM), and reads and prints numbers with a decimal
// point whatever the locale (Qt sets the locale from the environment on start).

#include <QApplication>
#include <clocale>

class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv)
        : QApplication((DrawOffscreenUnlessAsked(), argc), argv)
    {
        std::setlocale(LC_NUMERIC, "C");
    }

private:
    static void DrawOffscreenUnlessAsked()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};
