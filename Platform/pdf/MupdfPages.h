/* The MuPDF calls of the component, in C: MuPDF reports errors by longjmp, so its fz_try and
 * fz_catch blocks live here, where no C++ object with a destructor can be skipped. Each
 * function answers a PdfCodes::ErrorCode (0 when done). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fz_context fz_context;
typedef struct fz_pixmap fz_pixmap;
typedef struct mp_document mp_document;

typedef void(mp_message_cb)(void* user, const char* message);

/* A context of its own, its warnings and errors handed to report instead of stderr. */
fz_context* mp_new_context(mp_message_cb* report, void* user);
void mp_drop_context(fz_context* ctx);

/* Refuses (10) a page tree listing more than maxPages pages or repeating page objects more than
 * maxRepeated times, and (3) one whose branches loop or are shared. */
int mp_open(fz_context* ctx, const char* path, const char* password, int maxPages, int maxRepeated,
            mp_document** out);
void mp_close(fz_context* ctx, mp_document* doc);
int mp_page_count(fz_context* ctx, mp_document* doc, int* count);
/* The page's size before rotation, in points, and its rotation (0, 90, 180, 270). */
int mp_page_geometry(fz_context* ctx, mp_document* doc, int index, float* width, float* height,
                     int* rotation);
/* The rotated page at dpi as a BGR pixmap without alpha, at most maxSide pixels a side and
 * maxPixels pixels in all; free it with mp_drop_pixmap. */
int mp_render(fz_context* ctx, mp_document* doc, int index, int dpi, int maxSide, long long maxPixels,
              fz_pixmap** out);
/* The part (x, y, width, height) of the rotated page at dpi, in the page's pixels from its top-left
 * corner, painted straight into 32-bit BGRA memory (QImage's RGB32 on little-endian machines) of
 * width by height pixels, rows stride bytes apart, the part's top-left corner at the memory's.
 * What lies beyond the page is left as it was; a part wholly off the page paints nothing. */
int mp_render_into(fz_context* ctx, mp_document* doc, int index, int dpi, int maxSide, long long maxPixels,
                   unsigned char* samples, int x, int y, int width, int height, int stride);
void mp_pixmap_info(fz_context* ctx, fz_pixmap* pix, int* width, int* height, int* stride,
                    unsigned char** samples);
void mp_drop_pixmap(fz_context* ctx, fz_pixmap* pix);
/* The page's text as UTF-8 (not terminated); free it with mp_free_text. */
int mp_extract_text(fz_context* ctx, mp_document* doc, int index, char** text, int* length);
void mp_free_text(char* text);
const char* mp_version(void);

#ifdef __cplusplus
}
#endif
