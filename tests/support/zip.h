#pragma once
// Reading back the workbooks the program writes: a small zip reader.
#include <QByteArray>
#include <QString>
#include <map>

namespace testing_support {

// Entries by name (stored or deflated, CRC checked); empty when the data is
// not a complete zip archive.
std::map<QString, QByteArray> unzip(const QByteArray& archive);

} // namespace testing_support
