#pragma once
// The plainest read of a workbook's parts, for the benches' floors: one part
// of the package read whole with libzip, and the shared strings in one pass
// with Qt's stream reader. Independent of the system's reader.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <vector>
#include <zip.h>

namespace vesk::bench {

// The part `name` of the open package, whole; empty when it is missing.
inline QByteArray zipPart(zip_t* za, const char* name)
{
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) != 0)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen(za, name, 0);
    if (!f || zip_fread(f, data.data(), st.size) != zip_int64_t(st.size))
        data.clear();
    if (f)
        zip_fclose(f);
    return data;
}

// The package's shared strings, in their order (a rich text's runs joined).
inline std::vector<QString> sharedStrings(zip_t* za)
{
    std::vector<QString> strings;
    QXmlStreamReader xml(zipPart(za, "xl/sharedStrings.xml"));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (inItem && xml.isStartElement() && xml.name() == u"t") {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"si") {
            strings.push_back(current);
            inItem = false;
        }
    }
    return strings;
}

} // namespace vesk::bench
