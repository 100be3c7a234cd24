#pragma once
// The tests the schema's statements share, written once in
// db/schema_forms.cmake and built into the program with db/schema.sql: a
// statement names one as $name(column).
#include <QByteArray>
#include <QString>

namespace rt {

struct SchemaForm {
    const char* name;
    const char* text; // the column stands where it holds @C@
};
extern const SchemaForm kSchemaForms[];
extern const int kSchemaFormCount;

// The form name with column in place; empty for a name not defined.
QString schemaForm(const char* name, const QString& column);
// sql with every $name(column) expanded. A name not defined stays as it is
// written, which the engine refuses to read.
QByteArray expandSchemaForms(const char* sql);

} // namespace rt
