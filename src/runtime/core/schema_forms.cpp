/*
 * Expands $name(column) in SQL text from the forms built into the program: expandSchemaForms finds
 * each use, and schemaForm supplies the form's text with the column put in.
 */
#include "runtime/core/schema_forms.h"

#include <QRegularExpression>
#include <cstring>

namespace rt {

QString schemaForm(const char* name, const QString& column)
{
    for (int i = 0; i < kSchemaFormCount; ++i)
        if (std::strcmp(kSchemaForms[i].name, name) == 0)
            return QString::fromUtf8(kSchemaForms[i].text).replace(QLatin1String("@C@"), column);
    return QString();
}

QByteArray expandSchemaForms(const char* sql)
{
    // As db/schema_forms.cmake reads them.
    static const QRegularExpression use(QStringLiteral("\\$([a-z0-9_]+)\\(([^() \\t\\n]+)\\)"));
    const QString text = QString::fromUtf8(sql);
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : use.globalMatch(text)) {
        const QString form = schemaForm(m.captured(1).toUtf8().constData(), m.captured(2));
        // at stays put, so the unknown use is copied out unchanged with the text before the next
        // known one, or with the tail.
        if (form.isEmpty()) continue;
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += form;
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out.toUtf8();
}

} // namespace rt
