#pragma once
// The benchmarks' databases are made as the program's own are: each is a
// copy of the delivered database with the benchmark's rows (and tables)
// added, so the program's connect accepts it.
#include <QString>

#include <functional>

namespace bench {

class RawDb;

// A new copy of the delivered database in a temporary folder that lives as
// long as the program; empty (why set) when it could not be made.
QString deliveredCopyFile(QString* why);
// Connects the shared transaction to file; false (why set) when the
// program refuses it.
bool connectShared(const QString& file, QString* why);
// A large fixture, made once into the build folder and kept there: a copy of
// the delivered database, named by prefix and by that file (a new schema
// makes a new one), that fill gives its rows inside one transaction on a
// file nobody else opens yet. Empty (why set) when it could not be made.
// from: another database to copy instead of the delivered one.
QString cachedCopyFile(const QString& prefix, const std::function<bool(RawDb&, QString*)>& fill, QString* why,
                       const QString& from = QString());

} // namespace bench
