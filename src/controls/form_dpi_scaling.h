// What a form does when its monitor's DPI changes under it, and the list
// item heights and control fonts that follow the DPI a form is laid out
// for (see form_dpi.h for placement).
#pragma once

#include <cstdint>

class QWidget;

namespace krvn {

class FormDpi;

// The form moved to a monitor of newDpi: laid out again for it (nothing
// happens while the form is not shown or when ScaledPPI stays).
void FormDpiChanged(QWidget* form, int32_t newDpi, FormDpi& dpi);
// A move or resize starts and ends: the DPI, then the monitor, follow the
// window.
void FormDpiEnterSizeMove(QWidget* form, FormDpi& dpi);
void FormDpiExitSizeMove(QWidget* form, FormDpi& dpi);
// A form shown again takes its owner's monitor; Shift alone or centring
// (Ctrl+Shift, "CenterDialogBoxes") puts it back at the design size.
void FormDpiRescale(QWidget* form, FormDpi& dpi);
// Every screen change of the form runs FormDpiChanged and then
// FormDpiExitSizeMove: one connection, made once the form has its window.
void FormDpiFollowScreen(QWidget* form, FormDpi& dpi);
// Fonts and row heights of the form's controls scaled by num/den: list
// boxes, grids and check lists take the dialog point size ("Point_Size" of
// the form, else Dialogs/"Point_Size") at the raw DPI, the layer manager's
// list Layer Manager/"List Font Size"; table rows follow the text height.
void FormDpiScaleControls(QWidget* form, int32_t num, int32_t den);
// The pixels per inch the form is laid out for (ScaledPPI once placed).
int32_t FormPixelsPerInch(const QWidget* form);
// A list item of height pixels at 96 pixels per inch on the form: with
// Dialogs/"Adjust Item List Height" (default on) height x PPI / 96 plus
// "Item List Height Adjustment" x PPI / 96 plus 2; else height.
int32_t DpiItemHeight(int32_t height, const QWidget* form);
int32_t DpiItemHeightAt(int32_t height, int32_t ppi);

}  // namespace krvn
