#pragma once
// The benchmarks' databases are made as the program's own are: each is a
// copy of the delivered database with the benchmark's rows (and tables)
// added, so the program's connect accepts it.
#include <QString>

namespace bench {

// A new copy of the delivered database in a temporary folder that lives as
// long as the program; empty (why set) when it could not be made.
QString deliveredCopyFile(QString* why);
// Connects the shared transaction to file; false (why set) when the
// program refuses it.
bool connectShared(const QString& file, QString* why);

} // namespace bench
