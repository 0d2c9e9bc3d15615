#include "results/ResultExport.h"

#include <QByteArray>
#include <QFile>

#if __has_include(<zip.h>)
#include <zip.h>
#define TAUREX_HAVE_LIBZIP 1
#endif

namespace {
// Text for an XML element: markup characters escaped, characters XML cannot carry dropped.
QByteArray XmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            continue;
        clean += c;
    }
    return clean.toHtmlEscaped().toUtf8();
}

// Page sizes and margins in twentieths of a point.
constexpr int A4Short = 11906, A4Long = 16838, Margin = 1134;

QByteArray Cell(const QString& text, int width, bool bold)
{
    QByteArray xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(width) + "\" w:type=\"dxa\"/></w:tcPr>"
                     "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr><w:r>";
    if (bold)
        xml += "<w:rPr><w:b/></w:rPr>";
    return xml + "<w:t xml:space=\"preserve\">" + XmlText(text) + "</w:t></w:r></w:p></w:tc>";
}

QByteArray DocumentXml(const QString& title, const ExportSource& source, bool landscape)
{
    const int columns = source.Headers.size();
    const int pageWidth = landscape ? A4Long : A4Short;
    const int textWidth = pageWidth - 2 * Margin;
    // First two columns 40 and 110 points; the others share what is left.
    QVector<int> widths;
    for (int c = 0; c < columns; ++c)
        widths << (c == 0 ? 800 : c == 1 ? 2200 : 0);
    const int rest = columns > 2 ? qMax(900, (textWidth - 3000) / (columns - 2)) : 0;
    for (int c = 2; c < columns; ++c)
        widths[c] = rest;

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
    xml += "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
    for (int c = 0; c < columns; ++c)
        xml += Cell(source.Headers[c], widths[c], true);
    xml += "</w:tr>";
    for (int first = 0; first < source.RowCount; first += ExportChunkRows) {
        for (const QStringList& row : source.Fetch(first, qMin(ExportChunkRows, source.RowCount - first))) {
            xml += "<w:tr>";
            for (int c = 0; c < columns; ++c)
                xml += Cell(row.value(c), widths[c], false);
            xml += "</w:tr>";
        }
    }
    xml += "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"" + QByteArray::number(pageWidth) + "\" w:h=\""
         + QByteArray::number(landscape ? A4Short : A4Long) + "\""
         + (landscape ? " w:orient=\"landscape\"" : "") + "/><w:pgMar w:top=\"" + QByteArray::number(Margin)
         + "\" w:right=\"" + QByteArray::number(Margin) + "\" w:bottom=\"" + QByteArray::number(Margin)
         + "\" w:left=\"" + QByteArray::number(Margin)
         + "\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    return xml;
}

const QByteArray kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";

const QByteArray kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
} // namespace

#ifdef TAUREX_HAVE_LIBZIP
bool ExportDocx(const QString& path, const QString& title, const ExportSource& source, bool landscape,
                QString* error)
{
    const QByteArray document = DocumentXml(title, source, landscape);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&failure)));
        zip_error_fini(&failure);
        return false;
    }
    // The archive reads the buffers when it is closed; they live until then.
    const std::pair<const char*, const QByteArray*> parts[] = {
        {"[Content_Types].xml", &kContentTypes}, {"_rels/.rels", &kRelationships}, {"word/document.xml", &document}};
    for (const auto& [name, data] : parts) {
        zip_source_t* part = zip_source_buffer(zip, data->constData(), zip_uint64_t(data->size()), 0);
        if (!part || zip_file_add(zip, name, part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (part)
                zip_source_free(part);
            if (error)
                *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(zip)));
            zip_discard(zip);
            return false;
        }
    }
    if (zip_close(zip) < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(zip)));
        zip_discard(zip);
        return false;
    }
    return true;
}
#else
bool ExportDocx(const QString& path, const QString&, const ExportSource&, bool, QString* error)
{
    if (error)
        *error = QStringLiteral("%1: this build has no document writer (libzip).").arg(path);
    return false;
}
#endif
