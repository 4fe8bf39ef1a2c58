// The Windows library carries the dialogs' four icons as resources; their .ico files are the
// images the GTK back end draws, written by this test when RUKHT_WRITE_ICONS names a folder
// (platform/win32_icons), so both back ends show the same pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gui/gtk/gtk_window.h"

namespace {

void Put16(std::string &out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void Put32(std::string &out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One image of an icon file: a 32-bit bitmap, bottom row first, and its mask.
std::string IconImage(GdkPixbuf *image) {
    const int size = gdk_pixbuf_get_width(image), stride = gdk_pixbuf_get_rowstride(image);
    const int channels = gdk_pixbuf_get_n_channels(image);
    const guchar *pixels = gdk_pixbuf_get_pixels(image);
    std::string out;
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(size));
    Put32(out, static_cast<uint32_t>(size * 2));  // the bitmap and its mask
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const guchar *p = pixels + y * stride + x * channels;
            const guchar alpha = channels == 4 ? p[3] : 255;
            // Transparent pixels are white beneath, so that a disabled button's image, made
            // from the colours alone, keeps only the drawing.
            const bool clear = alpha == 0;
            out.push_back(static_cast<char>(clear ? 255 : p[2]));
            out.push_back(static_cast<char>(clear ? 255 : p[1]));
            out.push_back(static_cast<char>(clear ? 255 : p[0]));
            out.push_back(static_cast<char>(alpha));
        }
    }
    // The mask marks the transparent pixels, for whoever draws the icon without its alpha
    // (a disabled button's embossed image).
    const int maskRow = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(maskRow), '\0');
        for (int x = 0; x < size; ++x) {
            const guchar *p = pixels + y * stride + x * channels;
            if (channels == 4 && p[3] < 128) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

std::string IconFile(const char *name) {
    const int sizes[] = {16, 32};
    std::vector<std::string> images;
    for (int size : sizes) {
        GdkPixbuf *image = rukht::gtk_dialogs::DrawIcon(name, size);
        if (image == nullptr) return "";
        images.push_back(IconImage(image));
        g_object_unref(image);
    }
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<char>(sizes[i]));
        out.push_back(static_cast<char>(sizes[i]));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::string &image : images) out += image;
    return out;
}

TEST(DialogIcons, WriteTheWindowsIconFiles) {
    const char *folder = std::getenv("RUKHT_WRITE_ICONS");
    if (folder == nullptr) GTEST_SKIP() << "set RUKHT_WRITE_ICONS to the folder of the .ico files";
    for (const char *name : {"BEEICON", "UPARW", "DNARW", "OUTARW"}) {
        const std::string file = IconFile(name);
        ASSERT_FALSE(file.empty()) << name;
        std::ofstream(std::string(folder) + "/" + name + ".ico", std::ios::binary) << file;
    }
}

}  // namespace
