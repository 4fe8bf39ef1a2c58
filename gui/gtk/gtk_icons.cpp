// The dialogs' four images, drawn here rather than loaded: the window's bee, and the up, down
// and out arrows of the output order editor.
#include <cmath>
#include <cstring>

#include "gui/gtk/gtk_window.h"

namespace rukht::gtk_dialogs {
namespace {

void DrawBee(cairo_t *cr) {
    // Wings behind the body.
    cairo_set_source_rgba(cr, 0.75, 0.9, 1.0, 0.9);
    cairo_arc(cr, 0.42, 0.28, 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 0.62, 0.26, 0.15, 0, 2 * M_PI);
    cairo_fill(cr);
    // The body: a yellow oval with two black bands.
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.6);
    cairo_scale(cr, 0.38, 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 1.0, 0.8, 0.1);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, 0.40, 0.3, 0.09, 0.6);
    cairo_rectangle(cr, 0.60, 0.3, 0.09, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    // The head.
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_arc(cr, 0.14, 0.58, 0.1, 0, 2 * M_PI);
    cairo_fill(cr);
}

// An arrow pointing up in the unit square; the others are this one turned.
void DrawArrowUp(cairo_t *cr) {
    cairo_move_to(cr, 0.5, 0.08);
    cairo_line_to(cr, 0.92, 0.52);
    cairo_line_to(cr, 0.66, 0.52);
    cairo_line_to(cr, 0.66, 0.92);
    cairo_line_to(cr, 0.34, 0.92);
    cairo_line_to(cr, 0.34, 0.52);
    cairo_line_to(cr, 0.08, 0.52);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.1, 0.35, 0.8);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.05, 0.15, 0.45);
    cairo_set_line_width(cr, 0.04);
    cairo_stroke(cr);
}

void Turn(cairo_t *cr, double quarterTurns) {
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, quarterTurns * M_PI / 2);
    cairo_translate(cr, -0.5, -0.5);
}

}  // namespace

GdkPixbuf *DrawIcon(const char *name, int size) {
    if (name == nullptr || size <= 0) return nullptr;
    const bool bee = std::strcmp(name, "BEEICON") == 0, up = std::strcmp(name, "UPARW") == 0,
               down = std::strcmp(name, "DNARW") == 0, out = std::strcmp(name, "OUTARW") == 0;
    if (!bee && !up && !down && !out) return nullptr;
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t *cr = cairo_create(surface);
    cairo_scale(cr, size, size);
    if (bee) {
        DrawBee(cr);
    } else {
        Turn(cr, up ? 0 : down ? 2 : 1);
        DrawArrowUp(cr);
    }
    cairo_destroy(cr);
    GdkPixbuf *image = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace rukht::gtk_dialogs
