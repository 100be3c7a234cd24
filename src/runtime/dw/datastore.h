#pragma once
// A grid without a view: the same rows, retrieve, update, filter and sort.
#include "runtime/dw/datacore.h"

#include <QObject>

namespace rt {

class DataStore : public QObject, public DataCore {
    Q_OBJECT
public:
    explicit DataStore(QObject* parent = nullptr) : QObject(parent) { }
    explicit DataStore(const QString& dataObject, QObject* parent = nullptr) : QObject(parent) { SetDataObject(dataObject); }
};

} // namespace rt
