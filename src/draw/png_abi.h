/* The PNG map module's entry point in plain C over plain data: quorvane-cli loads the module at
   run time, so the two share no C++ type, allocator or compiler version, only these structs. */
#ifndef QUORVANE_DRAW_PNG_ABI_H
#define QUORVANE_DRAW_PNG_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a struct below changes; the module refuses a picture of another version. */
#define QUORVANE_MAP_PNG_ABI_VERSION 1u
#define QUORVANE_RENDER_MAP_PNG_SYMBOL "quorvane_render_map_png"
#define QUORVANE_MAP_PNG_MODULE_NAME "quorvane-map-png"

typedef struct quorvane_map_colour {
    uint8_t red, green, blue;
} quorvane_map_colour;

enum quorvane_map_kind {
    QUORVANE_MAP_CIRCLE = 1,
    QUORVANE_MAP_LINE = 2,
    QUORVANE_MAP_DOT = 3,
    QUORVANE_MAP_TEXT = 4,
    QUORVANE_MAP_RECT = 5,
    QUORVANE_MAP_POLYGON = 6
};

enum quorvane_map_anchor {
    QUORVANE_MAP_ANCHOR_START = 0,
    QUORVANE_MAP_ANCHOR_MIDDLE = 1,
    QUORVANE_MAP_ANCHOR_END = 2
};

/* One drawing step; which fields count depends on `kind`. */
typedef struct quorvane_map_primitive {
    int32_t kind;               /* a quorvane_map_kind */
    double x, y;                /* centre, line start, text position or top left corner */
    double x2, y2;              /* line end, or a rectangle's width and height */
    double radius;              /* circle and dot */
    double width;               /* line or outline width */
    double text_size;           /* pixels */
    double fill_opacity;        /* polygon: 0 leaves it unfilled */
    quorvane_map_colour colour; /* circle, line and text; outline of a dot or polygon */
    quorvane_map_colour fill;   /* dot, rectangle and polygon */
    uint8_t dashed, bold, anchor;
    const char* text; /* bytes, `text_length` of them, not NUL-terminated */
    size_t text_length;
    const double* points; /* polygon: x0, y0, x1, y1, ... */
    size_t point_count;
} quorvane_map_primitive;

/* A square picture of `size` pixels drawn in order on its background. */
typedef struct quorvane_map_picture {
    uint32_t abi_version; /* QUORVANE_MAP_PNG_ABI_VERSION */
    int32_t size;
    quorvane_map_colour background;
    const quorvane_map_primitive* primitives;
    size_t primitive_count;
} quorvane_map_picture;

/* Draws `picture` into a PNG file at `path` (UTF-8). Returns 0 on success; otherwise writes a
   reason into `error` (NUL-terminated, at most `error_size` bytes) and returns non-zero. Must be
   called while no QCoreApplication exists, or under a QGuiApplication. */
typedef int (*quorvane_render_map_png_fn)(const quorvane_map_picture* picture, const char* path,
                                          char* error, size_t error_size);

#ifdef __cplusplus
}
#endif

#endif
