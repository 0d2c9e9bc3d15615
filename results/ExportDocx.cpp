/*
 * Writes a result table as a minimal Word document. The title comes first as a large bold centred
 * paragraph, followed by a bordered fixed-layout table on an A4 page in portrait or landscape. The
 * document XML is streamed chunk by chunk into a temporary file. It is then packed with two fixed
 * package parts into a zip archive written beside the target, and committed over the target only
 * when complete. Progress is reported after each chunk and is also polled while the archive packs;
 * a false answer cancels. A build without libzip only reports an error.
 */
#include "results/ResultExport.h"

#include "results/ExportTarget.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#if __has_include(<zip.h>)
#include <zip.h>
#define TAUREX_HAVE_LIBZIP 1
#endif

namespace {
// Text for an XML element: markup characters escaped, characters XML cannot carry dropped.
QByteArray XmlText(const QString& text)
{
    // Control characters below U+0020 other than tab are dropped, since XML 1.0 cannot carry them;
    // line breaks inside a cell text therefore disappear rather than split the cell.
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            continue;
        clean += c;
    }
    // toHtmlEscaped turns &, <, > and " into entities, which is enough for element text.
    return clean.toHtmlEscaped().toUtf8();
}

// Page sizes and margins in twentieths of a point.
constexpr int A4Short = 11906, A4Long = 16838, Margin = 1134;

QByteArray Cell(const QString& text, int width, bool bold)
{
    // The width is given in dxa (twentieths of a point) to match the table grid. Zero spacing
    // before and after keeps the rows compact.
    QByteArray xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(width) + "\" w:type=\"dxa\"/></w:tcPr>"
                     "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr><w:r>";
    if (bold)
        xml += "<w:rPr><w:b/></w:rPr>";
    return xml + "<w:t xml:space=\"preserve\">" + XmlText(text) + "</w:t></w:r></w:p></w:tc>";
}

// Writes document.xml to `out` a chunk of rows at a time, so that memory stays flat
// whatever the row count. False when writing failed or `progress` asked to stop.
bool WriteDocumentXml(QIODevice& out, const QString& title, const ExportSource& source, bool landscape,
                      const ExportProgress& progress, QString* error)
{
    const int columns = source.Headers.size();
    const int pageWidth = landscape ? A4Long : A4Short;
    const int textWidth = pageWidth - 2 * Margin;
    // First two columns 40 and 110 points; the others share what is left.
    QVector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths << (c == 0 ? 800 : c == 1 ? 2200 : 0);
    // Example in portrait: the text width is 11906 − 2·1134 = 9638. With 6 columns, (9638 − 3000)
    // / 4 = 1659 each. With 12 columns, 6638 / 10 = 663 is raised to 900, so a wide table can run
    // past the margins.
    const int rest = columns > 2 ? qMax(900, (textWidth - 3000) / (columns - 2)) : 0;
    for (int c = 2; c < columns; ++c)
        widths[c] = rest;

    // A short write counts as failure and records the device's error text, so every caller only
    // has to check the returned bool.
    auto put = [&](const QByteArray& bytes) {
        if (out.write(bytes) == bytes.size())
            return true;
        if (error)
            *error = out.errorString();
        return false;
    };

    // The title size is 36 half-points, that is 18 pt. The table width is automatic, but the fixed
    // layout below makes the grid column widths decide the cell sizes.
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/>"
        "</w:rPr><w:t xml:space=\"preserve\">" + XmlText(title) + "</w:t></w:r></w:p>"
        "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"center\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        xml += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    xml += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (int w : widths)
        xml += "<w:gridCol w:w=\"" + QByteArray::number(w) + "\"/>";
    // tblHeader marks the header row to be repeated at the top of each page the table spans.
    xml += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
    for (int c = 0; c < columns; ++c)
        xml += Cell(source.Headers[c], widths[c], true);
    xml += "</w:tr>";
    if (!put(xml))
        return false;
    for (int first = 0; first < source.RowCount; first += ExportChunkRows) {
        QByteArray block;
        for (const QStringList& row : source.Fetch(first, qMin(ExportChunkRows, source.RowCount - first))) {
            block += "<w:tr>";
            for (int c = 0; c < columns; ++c)
                block += Cell(row.value(c), widths[c], false);
            block += "</w:tr>";
        }
        if (!put(block))
            return false;
        // The check comes after the chunk is written, so a cancel stops within one chunk; the
        // scratch file is removed when the function returns.
        if (progress && !progress(qMin(source.RowCount, first + ExportChunkRows), source.RowCount)) {
            if (error)
                *error = ExportCancelledText();
            return false;
        }
    }
    // Closes the table and the body with the section properties. Width and height swap for
    // landscape, with the orient attribute added, and the four margins are equal at 1134 twips
    // (about 2 cm).
    return put("</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"" + QByteArray::number(pageWidth) + "\" w:h=\""
               + QByteArray::number(landscape ? A4Short : A4Long) + "\""
               + (landscape ? " w:orient=\"landscape\"" : "") + "/><w:pgMar w:top=\"" + QByteArray::number(Margin)
               + "\" w:right=\"" + QByteArray::number(Margin) + "\" w:bottom=\"" + QByteArray::number(Margin)
               + "\" w:left=\"" + QByteArray::number(Margin)
               + "\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
}

// Declares the types of the package: defaults for .rels and .xml parts, and an override marking
// word/document.xml as the main WordprocessingML part.
const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

// The package relationship that points readers to word/document.xml as the office document.
const QByteArray kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
} // namespace

#ifdef TAUREX_HAVE_LIBZIP
namespace {
// State handed to the libzip cancel callback: the caller's progress function and the row count,
// which is reported as complete while the archive packs.
struct ZipCancel {
    const ExportProgress* progress;
    int rows;
};
} // namespace

bool ExportDocx(const QString& path, const QString& title, const ExportSource& source, bool landscape,
                QString* error, const ExportProgress& progress)
{
    // The document part goes to a scratch file first (a million rows are some hundred
    // megabytes of XML), then the archive packs it from there.
    QTemporaryFile document(QDir::temp().filePath(QStringLiteral("taurex-docx-XXXXXX.xml")));
    if (!document.open()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(document.fileName(), document.errorString());
        return false;
    }
    QString why;
    // The flush matters because zip_source_file later reads the scratch file by its name, so bytes
    // still buffered in the QFile must reach the file first. When the failure came from the flush,
    // `why` is empty and the device error is reported instead.
    if (!WriteDocumentXml(document, title, source, landscape, progress, &why) || !document.flush()) {
        if (error)
            *error = why.isEmpty() ? document.errorString() : why;
        return false;
    }

    // The archive is written beside the target and put in its place when complete.
    ExportTarget target(path);
    int code = 0;
    // ZIP_TRUNCATE empties any leftover work file. On failure `code` holds the libzip error, which
    // is turned into text through a temporary zip_error_t.
    zip_t* zip = zip_open(QFile::encodeName(target.WorkPath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&failure)));
        zip_error_fini(&failure);
        return false;
    }
    // fail discards the archive without writing it and drops the work file, so the target path
    // keeps its earlier content.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        zip_discard(zip);
        target.Discard();
        return false;
    };
    // The small parts from memory (read when the archive is closed; they live until then).
    const std::pair<const char*, const QByteArray*> parts[] = {{"[Content_Types].xml", &kContentTypes},
                                                              {"_rels/.rels", &kRelationships}};
    for (const auto& [name, data] : parts) {
        zip_source_t* part = zip_source_buffer(zip, data->constData(), zip_uint64_t(data->size()), 0);
        // When zip_file_add fails, the source is still owned here and is freed; after a successful
        // add the archive owns it and frees it itself.
        if (!part || zip_file_add(zip, name, part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (part)
                zip_source_free(part);
            return fail(QString::fromUtf8(zip_strerror(zip)));
        }
    }
    // Start 0 and length −1 take the whole scratch file. It is only read during zip_close, so the
    // QTemporaryFile must stay alive, and it does until the function returns.
    zip_source_t* body = zip_source_file(zip, QFile::encodeName(document.fileName()).constData(), 0, -1);
    if (!body || zip_file_add(zip, "word/document.xml", body, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (body)
            zip_source_free(body);
        return fail(QString::fromUtf8(zip_strerror(zip)));
    }
    // Packing takes a while too: a Cancel meanwhile stops it.
    ZipCancel cancel{&progress, source.RowCount};
    if (progress)
        zip_register_cancel_callback_with_state(
            zip, [](zip_t*, void* state) {
                const auto* c = static_cast<const ZipCancel*>(state);
                // A non-zero return asks libzip to abort. Reporting rows of rows keeps the
                // progress display full while only the packing remains.
                return (*c->progress)(c->rows, c->rows) ? 0 : 1;
            },
            nullptr, &cancel);
    if (zip_close(zip) < 0) {
        // A failed zip_close does not say whether it was cancelled, so progress is asked once
        // more. A false answer now is taken as a cancel, and any other failure reports libzip's
        // error text.
        const bool cancelled = progress && !progress(source.RowCount, source.RowCount);
        return fail(cancelled ? ExportCancelledText() : QString::fromUtf8(zip_strerror(zip)));
    }
    // Commit puts the finished work file in place of the target; `why` receives the reason when
    // that fails.
    if (!target.Commit(&why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}
#else
// The fallback keeps the same signature so callers link either way; it always fails and writes
// nothing.
bool ExportDocx(const QString& path, const QString&, const ExportSource&, bool, QString* error, const ExportProgress&)
{
    if (error)
        *error = QStringLiteral("%1: this build has no document writer (libzip).").arg(path);
    return false;
}
#endif
