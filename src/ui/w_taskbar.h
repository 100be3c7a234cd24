#pragma once
// The task bar of open sheets: one button per registered sheet, in a row or
// a column. The button of the current sheet looks pressed and bold; the
// focus on a button brings its sheet to the front; a double-click closes the
// sheet (never the one titled "系统导航"). Sheets built on w_taskbar_sheet
// register themselves while the bar is open and report activation,
// deactivation and closing. Indexes start at 1 and are never reused.
#include "runtime/window.h"

#include <QLabel>
#include <QPointer>
#include <vector>

namespace ui {

class w_taskbar;

class cv_taskbar_button : public QLabel {
    Q_OBJECT
public:
    explicit cv_taskbar_button(QWidget* parent = nullptr);
    void of_show_active();
    void of_show_inactive();
    void of_set_index(long index) { il_index = index; }
    void of_set_bar(w_taskbar* bar) { iw_bar = bar; }
    void of_set_text(const QString& text) { setText(text); }
    bool active() const { return active_; }
    long index() const { return il_index; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void setLook(bool active);
    QPointer<w_taskbar> iw_bar;
    long il_index = 0;
    bool active_ = false;
};

class w_taskbar : public rt::Window {
    Q_OBJECT
public:
    w_taskbar();
    void onResize(int newWidth, int newHeight) override;

    void of_activate(long index);
    void of_layout();
    void of_close_others();
    void of_close_sheet(long index);
    long of_add_sheet(rt::Window* sheet);
    void of_set_alignment(int code) { ii_alignment = code; }
    void of_set_button_text(long index, const QString& text);
    void of_deactivate(long index);
    void of_remove(long index);

    // The button at index while it exists, else null.
    cv_taskbar_button* button(long index) const;
    long count() const { return long(iw_sheets.size()); }
    rt::Window* current() const { return iw_current; }

private:
    bool valid(long index) const { return index >= 1 && index <= count(); }
    std::vector<QPointer<rt::Window>> iw_sheets;
    std::vector<QPointer<cv_taskbar_button>> iuo_buttons;
    QPointer<rt::Window> iw_current;
    int ii_alignment = 1;
};

// The empty window of the sheet kind.
class w_sheet_ancestor : public rt::Window {
    Q_OBJECT
public:
    explicit w_sheet_ancestor(const QString& className = QStringLiteral("w_sheet_ancestor"), QWidget* parent = nullptr) :
        rt::Window(className, rt::WindowType::Main, parent)
    { }
};

// A sheet that shows on the task bar: it registers when it opens while the
// bar is open (its title is the button's text) and reports its activation,
// deactivation and closing.
class w_taskbar_sheet : public w_sheet_ancestor {
    Q_OBJECT
public:
    explicit w_taskbar_sheet(const QString& className = QStringLiteral("w_taskbar_sheet"), QWidget* parent = nullptr);

    void open() override;
    void onClose() override;
    virtual void activate();
    virtual void deactivate();
    Q_INVOKABLE long ue_set_button_text(const QString& text);
    // Splits text on "/" into up to four parts; note the order of the last two.
    static void of_split(const QString& text, QString& part1, QString& part2, QString& part4, QString& part3);

    long il_index = 0;

protected:
    void showEvent(QShowEvent* e) override;

private:
    static w_taskbar* bar();
    bool watching_ = false;
};

} // namespace ui
