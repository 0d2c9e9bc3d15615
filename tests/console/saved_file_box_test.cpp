// The box shown after an export or a picture was saved: the full path, "Open folder" that
// opens the file's folder, in both languages. With TAUREX_SCREENSHOTS set to a folder the
// boxes are saved there as pictures.
#include "app/DataStru.h"
#include "console/MessageBoxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Gives QDesktopServices a slot to call for file URLs, so the button's URL is recorded here rather
// than a real folder being opened.
class FolderRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST(SavedFileBox, ShowsThePathAndOpensItsFolderInBothLanguages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Load_BatteryTest.xlsx"));
    FolderRecorder recorder;
    // "open" names the slot above that QDesktopServices invokes with each file URL.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    struct Case {
        quint8 language;
        const char* text;
        const char* button;
        const char* picture;
    };
    // One case per UILanguage value, 1 for English and 0 for Chinese, each with the expected text
    // start, button caption and picture name.
    const Case cases[] = {{1, "The file was saved to:", "Open folder", "saved_file_box_en.png"},
                          {0, "文件已保存到：", "打开文件夹", "saved_file_box_zh.png"}};
    for (const Case& c : cases) {
        UILanguage = c.language;
        const std::unique_ptr<QMessageBox> box = MakeSavedFileBox(nullptr, path);
        box->show();
        // Processing events lets the shown box lay itself out, so the button width checked below
        // is its final one.
        QApplication::processEvents();
        EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(c.text)));
        EXPECT_TRUE(box->text().contains(path));
        auto* open = box->findChild<QPushButton*>(QStringLiteral("ButtonOpenFolder"));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), QString::fromUtf8(c.button));
        // The button must be at least 8 pixels wider than its caption, so the caption is not
        // clipped in either language.
        EXPECT_GE(open->width(), open->fontMetrics().horizontalAdvance(open->text()) + 8);
        const QString pictures = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (!pictures.isEmpty()) {
            EXPECT_TRUE(box->grab().save(QDir(pictures).filePath(QString::fromLatin1(c.picture))));
        }
        open->click();
        ASSERT_FALSE(recorder.opened.isEmpty());
        // The URL is the folder that holds the file, the temporary directory, not the file itself.
        EXPECT_EQ(recorder.opened.last(), QUrl::fromLocalFile(dir.path()));
    }
    // One click per language, so exactly two URLs are recorded.
    EXPECT_EQ(recorder.opened.size(), 2);
    // Removes the handler and puts UILanguage back to 1, so later tests see neither.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    UILanguage = 1;
}

} // namespace

#include "saved_file_box_test.moc"
