#pragma once
// The root of the grid services and the base that holds the served grid.
#include "runtime/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

namespace rt {
class DataWindow;
}

namespace grid {

class wfc_n_base : public QObject {
    Q_OBJECT
public:
    explicit wfc_n_base(QObject* parent = nullptr) : QObject(parent) { }
    // The first argument is accepted for its callers and not used.
    virtual int of_messagebox(const QString& unused, const QString& title, const QString& text, rt::Icon icon,
                              rt::Buttons buttons, int defaultButton);
};

class wfc_n_cst_dwsrv : public wfc_n_base {
    Q_OBJECT
public:
    explicit wfc_n_cst_dwsrv(QObject* parent = nullptr) : wfc_n_base(parent) { }

    // Modes 0..2; null or out of range answers -1 and keeps the stored mode.
    virtual int of_store_mode(std::optional<int> mode);
    virtual int of_set_mode(std::optional<int> mode) { return of_store_mode(mode); }
    // A null or destroyed grid answers -1 and keeps the served grid.
    virtual int of_set_grid(const QPointer<rt::DataWindow>& grid);

    int mode() const { return ii_mode; }
    rt::DataWindow* grid() const { return idw_grid; }
    QString headerSuffix() const { return is_header_suffix; }

protected:
    int ii_mode = 0;
    // Header text objects are named "<column>_t" by the grid definitions.
    QString is_header_suffix = QStringLiteral("_t");
    QPointer<rt::DataWindow> idw_grid;
};

} // namespace grid
