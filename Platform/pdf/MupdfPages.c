#include "Platform/pdf/MupdfPages.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* Error codes, as PdfCodes.h has them. */
enum
{
    OK = 0,
    DAMAGED = 3,
    PASSWORD = 4,
    INVALID = 7,
    TOO_LARGE = 10,
    INTERNAL = 11
};

/* The store holds decoded images and fonts between pages of one instance. */
enum
{
    STORE_SIZE = 64 << 20
};

struct mp_document
{
    pdf_document* pdf;
    fz_page* page; /* the last page loaded, kept for the next call on it */
    int pageIndex;
    /* The last page scanned for images and shadings, and whether it draws any. */
    int scanIndex;
    int scanFound;
    /* The last whole page drawn to copy parts from, at wholeDpi; -1 when none. */
    fz_pixmap* whole;
    int wholeIndex;
    int wholeDpi;
};

fz_context* mp_new_context(mp_message_cb* report, void* user)
{
    /* Only PDF is opened (pdf_open_document), so no document handlers are registered. */
    fz_context* ctx = fz_new_context(NULL, NULL, STORE_SIZE);
    if (!ctx)
        return NULL;
    fz_set_warning_callback(ctx, report, user);
    fz_set_error_callback(ctx, report, user);
    return ctx;
}

void mp_drop_context(fz_context* ctx)
{
    fz_drop_context(ctx);
}

static int error_code(fz_context* ctx)
{
    switch (fz_caught(ctx)) {
    case FZ_ERROR_MEMORY:
        return TOO_LARGE;
    default:
        return DAMAGED;
    }
}

typedef struct
{
    pdf_obj* kids;
    int next;
    int size;
} tree_branch;

/* Counts one listing of a page; a page object listed again counts as a repeat. */
static int count_page(fz_context* ctx, pdf_obj* page, fz_hash_table* pages, long long* listed,
                      long long* repeated, int maxPages, int maxRepeated)
{
    int num = pdf_to_num(ctx, page);
    if (++*listed > maxPages)
        return TOO_LARGE;
    if (pdf_is_indirect(ctx, page) && fz_hash_insert(ctx, pages, &num, (void*)1) && ++*repeated > maxRepeated)
        return TOO_LARGE;
    return OK;
}

/* The page tree rule of PdfPageTree.h, the same as the qpdf half's: read before MuPDF lists the
 * pages. */
static int check_page_tree(fz_context* ctx, pdf_document* pdf, int maxPages, int maxRepeated)
{
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
    pdf_obj* claimed = pdf_dict_get(ctx, root, PDF_NAME(Count));
    fz_hash_table* branches = NULL;
    fz_hash_table* pages = NULL;
    tree_branch* path = NULL;
    int depth = 0, capacity = 0, code = OK;
    long long listed = 0, repeated = 0;
    if (!pdf_is_dict(ctx, root))
        return DAMAGED;
    if (pdf_is_int(ctx, claimed) && pdf_to_int64(ctx, claimed) > maxPages)
        return TOO_LARGE;
    fz_var(branches);
    fz_var(pages);
    fz_var(path);
    fz_var(depth);
    fz_var(capacity);
    fz_var(code);
    fz_try(ctx)
    {
        pdf_obj* node = root;
        branches = fz_new_hash_table(ctx, 64, sizeof(int), -1, NULL);
        pages = fz_new_hash_table(ctx, 1024, sizeof(int), -1, NULL);
        while (code == OK && node) {
            pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
            if (pdf_is_array(ctx, kids)) {
                int num = pdf_to_num(ctx, node);
                /* A branch reached twice is a loop or a shared subtree: neither half reads it. */
                if (pdf_is_indirect(ctx, node) && fz_hash_insert(ctx, branches, &num, (void*)1)) {
                    code = DAMAGED;
                    break;
                }
                if (depth == capacity) {
                    capacity = capacity ? capacity * 2 : 16;
                    path = fz_realloc_array(ctx, path, capacity, tree_branch);
                }
                path[depth].kids = kids;
                path[depth].next = 0;
                path[depth].size = pdf_array_len(ctx, kids);
                ++depth;
            } else {
                code = count_page(ctx, node, pages, &listed, &repeated, maxPages, maxRepeated);
            }
            node = NULL;
            while (code == OK && depth > 0 && !node) {
                tree_branch* b = &path[depth - 1];
                if (b->next == b->size) {
                    --depth;
                    continue;
                }
                node = pdf_array_get(ctx, b->kids, b->next++);
                if (!pdf_is_dict(ctx, node))
                    node = NULL;
            }
        }
    }
    fz_always(ctx)
    {
        fz_free(ctx, path);
        fz_drop_hash_table(ctx, branches);
        fz_drop_hash_table(ctx, pages);
    }
    fz_catch(ctx) fz_rethrow(ctx);
    return code;
}

int mp_open(fz_context* ctx, const char* path, const char* password, int maxPages, int maxRepeated,
            mp_document** out)
{
    pdf_document* pdf = NULL;
    int code = OK;
    *out = NULL;
    fz_var(pdf);
    fz_var(code);
    fz_try(ctx)
    {
        pdf = pdf_open_document(ctx, path);
        if (pdf_needs_password(ctx, pdf) && !pdf_authenticate_password(ctx, pdf, password))
            code = PASSWORD;
        else if (pdf_count_pages(ctx, pdf) < 0)
            code = DAMAGED;
        else
            code = check_page_tree(ctx, pdf, maxPages, maxRepeated);
    }
    fz_catch(ctx) code = error_code(ctx);
    if (code != OK) {
        fz_try(ctx) pdf_drop_document(ctx, pdf);
        fz_catch(ctx) {}
        return code;
    }
    *out = calloc(1, sizeof(mp_document));
    if (!*out) {
        pdf_drop_document(ctx, pdf);
        return TOO_LARGE;
    }
    (*out)->pdf = pdf;
    (*out)->pageIndex = -1;
    (*out)->scanIndex = -1;
    (*out)->wholeIndex = -1;
    return OK;
}

void mp_close(fz_context* ctx, mp_document* doc)
{
    if (!doc)
        return;
    fz_try(ctx)
    {
        fz_drop_pixmap(ctx, doc->whole);
        fz_drop_page(ctx, doc->page);
        pdf_drop_document(ctx, doc->pdf);
    }
    fz_catch(ctx) {}
    free(doc);
}

int mp_page_count(fz_context* ctx, mp_document* doc, int* count)
{
    int code = OK;
    fz_var(code);
    *count = 0;
    fz_try(ctx)
    {
        *count = pdf_count_pages(ctx, doc->pdf);
    }
    fz_catch(ctx) code = error_code(ctx);
    return code;
}

/* Loads page index into doc->page unless it is already there; call inside fz_try. */
static fz_page* load_page(fz_context* ctx, mp_document* doc, int index)
{
    if (doc->page && doc->pageIndex == index)
        return doc->page;
    fz_drop_page(ctx, doc->page);
    doc->page = NULL;
    doc->pageIndex = -1;
    doc->page = fz_load_page(ctx, (fz_document*)doc->pdf, index);
    doc->pageIndex = index;
    return doc->page;
}

/* The rotation MuPDF draws the page with, read from its page transform, so that a /Rotate that is
 * no multiple of 90 is normalised once, as drawn. */
static int rotation_of(fz_context* ctx, fz_page* page)
{
    pdf_page* p = pdf_page_from_fz_page(ctx, page);
    fz_rect box;
    fz_matrix ctm;
    if (!p)
        return 0;
    pdf_page_transform(ctx, p, &box, &ctm);
    if (fabsf(ctm.a) >= fabsf(ctm.b))
        return ctm.a > 0 ? 0 : 180;
    return ctm.b > 0 ? 90 : 270;
}

int mp_page_geometry(fz_context* ctx, mp_document* doc, int index, float* width, float* height, int* rotation)
{
    int code = OK;
    fz_var(code);
    *width = *height = 0;
    *rotation = 0;
    fz_try(ctx)
    {
        fz_page* page = load_page(ctx, doc, index);
        fz_rect bounds = fz_bound_page(ctx, page);
        int r = rotation_of(ctx, page);
        float w = bounds.x1 - bounds.x0;
        float h = bounds.y1 - bounds.y0;
        *rotation = r;
        *width = (r == 90 || r == 270) ? h : w;
        *height = (r == 90 || r == 270) ? w : h;
    }
    fz_catch(ctx) code = error_code(ctx);
    return code;
}

/* A page to render at dpi: the page, the scale and the page's pixel box with its size. */
typedef struct
{
    fz_page* page;
    fz_matrix ctm;
    fz_irect box;
    long long width;
    long long height;
} render_frame;

/* Loads page index and its box at dpi; TOO_LARGE for an empty box or one over the limits. Call
   inside fz_try. */
static int load_render_frame(fz_context* ctx, mp_document* doc, int index, int dpi, int maxSide,
                             long long maxPixels, render_frame* frame)
{
    frame->page = load_page(ctx, doc, index);
    frame->ctm = fz_scale(dpi / 72.0f, dpi / 72.0f);
    frame->box = fz_round_rect(fz_transform_rect(fz_bound_page(ctx, frame->page), frame->ctm));
    frame->width = (long long)frame->box.x1 - frame->box.x0;
    frame->height = (long long)frame->box.y1 - frame->box.y0;
    const long long w = frame->width;
    const long long h = frame->height;
    return (w <= 0 || h <= 0 || w > maxSide || h > maxSide || w * h > maxPixels) ? TOO_LARGE : OK;
}

int mp_render(fz_context* ctx, mp_document* doc, int index, int dpi, int maxSide, long long maxPixels,
              fz_pixmap** out)
{
    int code = OK;
    fz_pixmap* pix = NULL;
    fz_var(code);
    fz_var(pix);
    *out = NULL;
    fz_try(ctx)
    {
        render_frame frame;
        code = load_render_frame(ctx, doc, index, dpi, maxSide, maxPixels, &frame);
        if (code == OK)
            pix = fz_new_pixmap_from_page(ctx, frame.page, frame.ctm, fz_device_bgr(ctx), 0);
    }
    fz_catch(ctx) code = error_code(ctx);
    if (code == OK)
        *out = pix;
    return code;
}

/* A device that only notes images and shadings, and stops the page at the first. */
typedef struct
{
    fz_device super;
    fz_cookie* cookie;
    int found;
} scan_device;

static void scan_note(fz_device* dev)
{
    ((scan_device*)dev)->found = 1;
    ((scan_device*)dev)->cookie->abort = 1;
}

static void scan_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                       fz_color_params params)
{
    (void)ctx, (void)shade, (void)ctm, (void)alpha, (void)params;
    scan_note(dev);
}

static void scan_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                       fz_color_params params)
{
    (void)ctx, (void)image, (void)ctm, (void)alpha, (void)params;
    scan_note(dev);
}

static void scan_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                            fz_colorspace* cs, const float* color, float alpha, fz_color_params params)
{
    (void)ctx, (void)image, (void)ctm, (void)cs, (void)color, (void)alpha, (void)params;
    scan_note(dev);
}

static void scan_clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                                 fz_rect scissor)
{
    (void)ctx, (void)image, (void)ctm, (void)scissor;
    scan_note(dev);
}

/* Whether page index draws images or shadings: MuPDF decodes and scales those for the clip, so a
 * part of such a page drawn alone can differ from the whole page in its pixels. Call inside fz_try. */
static int page_draws_images(fz_context* ctx, mp_document* doc, int index, fz_page* page)
{
    scan_device* dev = NULL;
    fz_cookie cookie;
    int found = 1;
    if (doc->scanIndex == index)
        return doc->scanFound;
    memset(&cookie, 0, sizeof cookie);
    fz_var(dev);
    fz_var(found);
    fz_try(ctx)
    {
        dev = fz_new_derived_device(ctx, scan_device);
        dev->cookie = &cookie;
        dev->super.fill_shade = scan_shade;
        dev->super.fill_image = scan_image;
        dev->super.fill_image_mask = scan_image_mask;
        dev->super.clip_image_mask = scan_clip_image_mask;
        fz_run_page(ctx, page, &dev->super, fz_identity, &cookie);
        fz_close_device(ctx, &dev->super);
        found = dev->found;
    }
    fz_always(ctx) fz_drop_device(ctx, (fz_device*)dev);
    fz_catch(ctx) found = 1; /* stopped, or unreadable: the safe answer */
    doc->scanIndex = index;
    doc->scanFound = found;
    return found;
}

int mp_render_into(fz_context* ctx, mp_document* doc, int index, int dpi, int maxSide, long long maxPixels,
                   unsigned char* samples, int x, int y, int width, int height, int stride)
{
    int code = OK;
    fz_pixmap* pix = NULL;
    fz_device* dev = NULL;
    fz_var(code);
    fz_var(pix);
    fz_var(dev);
    fz_try(ctx)
    {
        render_frame frame;
        code = load_render_frame(ctx, doc, index, dpi, maxSide, maxPixels, &frame);
        if (code == OK && (x < 0 || y < 0 || width < 0 || height < 0 || stride < width * 4)) {
            code = INVALID;
        } else if (code == OK) {
            /* The part of the page's box that lies in the memory; the page's pixels keep their
             * places, so a part is drawn exactly as the whole page would draw it there. */
            fz_matrix ctm = fz_concat(frame.ctm, fz_translate((float)-frame.box.x0, (float)-frame.box.y0));
            long long x1 = (long long)x + width < frame.width ? (long long)x + width : frame.width;
            long long y1 = (long long)y + height < frame.height ? (long long)y + height : frame.height;
            const int part = x1 > x && y1 > y && (x > 0 || y > 0 || x1 < frame.width || y1 < frame.height);
            if (doc->whole && (doc->wholeIndex != index || doc->wholeDpi != dpi || !part)) {
                fz_drop_pixmap(ctx, doc->whole);
                doc->whole = NULL;
                doc->wholeIndex = -1;
            }
            if (part && page_draws_images(ctx, doc, index, frame.page)) {
                /* Drawn whole once, kept for the next parts of it; the part is copied out. */
                if (!doc->whole) {
                    doc->whole = fz_new_pixmap_with_bbox(
                        ctx, fz_device_bgr(ctx), fz_make_irect(0, 0, (int)frame.width, (int)frame.height),
                        NULL, 1);
                    fz_clear_pixmap_with_value(ctx, doc->whole, 255);
                    dev = fz_new_draw_device(ctx, fz_identity, doc->whole);
                    fz_run_page(ctx, frame.page, dev, ctm, NULL);
                    fz_close_device(ctx, dev);
                    doc->wholeIndex = index;
                    doc->wholeDpi = dpi;
                }
                for (long long row = y; row < y1; ++row)
                    memcpy(samples + (row - y) * stride,
                           doc->whole->samples + row * doc->whole->stride + x * 4, (size_t)(x1 - x) * 4);
            } else if (x1 > x && y1 > y) {
                pix = fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), (int)(x1 - x), (int)(y1 - y), NULL, 1,
                                              stride, samples);
                pix->x = x;
                pix->y = y;
                fz_clear_pixmap_with_value(ctx, pix, 255);
                dev = fz_new_draw_device(ctx, fz_identity, pix);
                fz_run_page(ctx, frame.page, dev, ctm, NULL);
                fz_close_device(ctx, dev);
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) code = error_code(ctx);
    return code;
}

void mp_pixmap_info(fz_context* ctx, fz_pixmap* pix, int* width, int* height, int* stride,
                    unsigned char** samples)
{
    *width = fz_pixmap_width(ctx, pix);
    *height = fz_pixmap_height(ctx, pix);
    *stride = (int)fz_pixmap_stride(ctx, pix);
    *samples = fz_pixmap_samples(ctx, pix);
}

void mp_drop_pixmap(fz_context* ctx, fz_pixmap* pix)
{
    fz_drop_pixmap(ctx, pix);
}

int mp_extract_text(fz_context* ctx, mp_document* doc, int index, char** out, int* length)
{
    int code = OK;
    fz_stext_page* text = NULL;
    fz_device* dev = NULL;
    fz_buffer* buf = NULL;
    fz_output* output = NULL;
    fz_var(code);
    fz_var(text);
    fz_var(dev);
    fz_var(buf);
    fz_var(output);
    *out = NULL;
    *length = 0;
    fz_try(ctx)
    {
        /* What the page shows, as mutool reads it: the contents, annotations and form fields
         * (fz_new_stext_page_from_page runs the contents only), and only what lies on the page. */
        fz_stext_options options;
        memset(&options, 0, sizeof options);
        options.flags = FZ_STEXT_MEDIABOX_CLIP;
        fz_page* page = load_page(ctx, doc, index);
        text = fz_new_stext_page(ctx, fz_bound_page(ctx, page));
        dev = fz_new_stext_device(ctx, text, &options);
        fz_run_page(ctx, page, dev, fz_identity, NULL);
        fz_close_device(ctx, dev);
        buf = fz_new_buffer(ctx, 4096);
        output = fz_new_output_with_buffer(ctx, buf);
        fz_print_stext_page_as_text(ctx, output, text);
        fz_close_output(ctx, output);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_output(ctx, output);
        fz_drop_stext_page(ctx, text);
    }
    fz_catch(ctx) code = error_code(ctx);
    if (code == OK) {
        unsigned char* bytes = NULL;
        size_t n = fz_buffer_storage(ctx, buf, &bytes);
        *out = malloc(n ? n : 1);
        if (*out) {
            if (n)
                memcpy(*out, bytes, n);
            *length = (int)n;
        } else {
            code = TOO_LARGE;
        }
    }
    fz_drop_buffer(ctx, buf);
    return code;
}

void mp_free_text(char* text)
{
    free(text);
}

const char* mp_version(void)
{
    return FZ_VERSION;
}
