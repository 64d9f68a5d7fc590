/*
 * Flattens a Scene into the C structs that cross the module boundary, and rebuilds a Scene from
 * them on the other side. Going out, the MapPicture constructor visits the primitives in drawing
 * order with ToPlain, which fills one tagged struct per step. Variable-length data crosses as
 * pointer and count: polygon points point into storage the MapPicture owns, text into the source
 * scene. Coming back, scene_from_picture checks the header, then has scene_primitive copy each
 * step into C++ types, so its result keeps no pointer into the picture.
 */
#include "draw/picture.h"

#include <optional>
#include <string>
#include <utility>

namespace quorvane::draw {
namespace {

quorvane_map_colour plain_colour(Colour colour) {
    return {colour.red, colour.green, colour.blue};
}

Colour scene_colour(quorvane_map_colour colour) {
    return {colour.red, colour.green, colour.blue};
}

// Turns each kind of step into its plain form; polygon points are kept in `points`.
struct ToPlain {
    // A reference, so the const call operators can still append to the MapPicture's storage. When
    // this outer vector grows, the inner vectors are moved and keep their heap buffers, so data()
    // pointers already handed out stay valid.
    std::vector<std::vector<double>>& points;

    quorvane_map_primitive operator()(const Circle& circle) const {
        // Zero-initialised here and in the other overloads, so the fields a kind does not use,
        // such as text and points, go out as null or 0.
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_CIRCLE;
        plain.x = circle.cx;
        plain.y = circle.cy;
        plain.radius = circle.radius;
        plain.colour = plain_colour(circle.colour);
        plain.width = circle.width;
        plain.dashed = circle.dashed;
        return plain;
    }
    quorvane_map_primitive operator()(const Line& line) const {
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_LINE;
        plain.x = line.x1;
        plain.y = line.y1;
        plain.x2 = line.x2;
        plain.y2 = line.y2;
        plain.colour = plain_colour(line.colour);
        plain.width = line.width;
        return plain;
    }
    quorvane_map_primitive operator()(const Dot& dot) const {
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_DOT;
        plain.x = dot.cx;
        plain.y = dot.cy;
        plain.radius = dot.radius;
        plain.fill = plain_colour(dot.fill);
        plain.colour = plain_colour(dot.outline);
        plain.width = dot.outline_width;
        return plain;
    }
    quorvane_map_primitive operator()(const Text& text) const {
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_TEXT;
        plain.x = text.x;
        plain.y = text.y;
        // Borrowed, not copied: the scene must outlive the MapPicture and its text must stay
        // unchanged while the picture is in use.
        plain.text = text.text.data();
        plain.text_length = text.text.size();
        plain.colour = plain_colour(text.colour);
        plain.text_size = text.size;
        plain.bold = text.bold;
        // The cast relies on TextAnchor listing start, middle and end in the same order as the C
        // values 0, 1 and 2.
        plain.anchor = static_cast<std::uint8_t>(text.anchor);
        return plain;
    }
    quorvane_map_primitive operator()(const Rect& rect) const {
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_RECT;
        plain.x = rect.x;
        plain.y = rect.y;
        // For a rectangle x2 and y2 carry a size, not a corner: x 10 with width 5 gives x2 = 5,
        // not 15.
        plain.x2 = rect.width;
        plain.y2 = rect.height;
        plain.fill = plain_colour(rect.fill);
        return plain;
    }
    quorvane_map_primitive operator()(const Polygon& polygon) const {
        std::vector<double>& flat = points.emplace_back();
        flat.reserve(polygon.points.size() * 2);
        for (const Point& point : polygon.points) {
            flat.push_back(point.x);
            flat.push_back(point.y);
        }
        quorvane_map_primitive plain{};
        plain.kind = QUORVANE_MAP_POLYGON;
        // Taken only after the loop has filled the buffer. The count is in points, not doubles: a
        // triangle stores 6 doubles and has point_count 3.
        plain.points = flat.data();
        plain.point_count = polygon.points.size();
        plain.colour = plain_colour(polygon.outline);
        plain.width = polygon.width;
        plain.fill = plain_colour(polygon.fill);
        plain.fill_opacity = polygon.fill_opacity;
        return plain;
    }
};

// An empty result means the step cannot be represented: an unknown kind, an anchor out of range,
// or a null pointer with a non-zero count.
std::optional<Primitive> scene_primitive(const quorvane_map_primitive& plain) {
    switch (plain.kind) {
        case QUORVANE_MAP_CIRCLE:
            return Circle{plain.x,     plain.y,          plain.radius, scene_colour(plain.colour),
                          plain.width, plain.dashed != 0};
        case QUORVANE_MAP_LINE:
            return Line{plain.x,    plain.y, plain.x2, plain.y2, scene_colour(plain.colour),
                        plain.width};
        case QUORVANE_MAP_DOT:
            return Dot{plain.x,
                       plain.y,
                       plain.radius,
                       scene_colour(plain.fill),
                       scene_colour(plain.colour),
                       plain.width};
        case QUORVANE_MAP_TEXT:
            // Null with length 0 is accepted and becomes an empty text.
            if (plain.text == nullptr && plain.text_length > 0)
                break;
            // The anchor is unsigned, so this upper bound is enough to keep the cast below within
            // TextAnchor's three values.
            if (plain.anchor > QUORVANE_MAP_ANCHOR_END)
                break;
            return Text{plain.x,
                        plain.y,
                        std::string(plain.text == nullptr ? "" : plain.text, plain.text_length),
                        scene_colour(plain.colour),
                        plain.text_size,
                        plain.bold != 0,
                        static_cast<TextAnchor>(plain.anchor)};
        case QUORVANE_MAP_RECT:
            return Rect{plain.x, plain.y, plain.x2, plain.y2, scene_colour(plain.fill)};
        case QUORVANE_MAP_POLYGON: {
            if (plain.points == nullptr && plain.point_count > 0)
                break;
            Polygon polygon{{},
                            scene_colour(plain.colour),
                            plain.width,
                            scene_colour(plain.fill),
                            plain.fill_opacity};
            polygon.points.reserve(plain.point_count);
            for (std::size_t i = 0; i < plain.point_count; ++i)
                polygon.points.push_back({plain.points[2 * i], plain.points[2 * i + 1]});
            return polygon;
        }
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

MapPicture::MapPicture(const Scene& scene) {
    primitives_.reserve(scene.primitives.size());
    const ToPlain to_plain{polygon_points_};
    for (const Primitive& primitive : scene.primitives)
        primitives_.push_back(std::visit(to_plain, primitive));
    picture_.abi_version = QUORVANE_MAP_PNG_ABI_VERSION;
    picture_.size = scene.size;
    picture_.background = plain_colour(scene.background);
    // Read once the vector is complete, since growth could move its elements. The picture points
    // into this object's own vectors, which is why copying is deleted.
    picture_.primitives = primitives_.data();
    picture_.primitive_count = primitives_.size();
}

Result<Scene> scene_from_picture(const quorvane_map_picture& picture) {
    // Compared before any other field is used, because another version may lay the structs out
    // differently.
    if (picture.abi_version != QUORVANE_MAP_PNG_ABI_VERSION)
        return Failure{"the map module does not match this quorvane-cli"};
    // A null list with count 0 passes and yields a scene with only its background.
    if (picture.size <= 0 || (picture.primitives == nullptr && picture.primitive_count > 0))
        return Failure{"no map to draw"};
    Scene scene;
    scene.size = picture.size;
    scene.background = scene_colour(picture.background);
    scene.primitives.reserve(picture.primitive_count);
    for (std::size_t i = 0; i < picture.primitive_count; ++i) {
        std::optional<Primitive> primitive = scene_primitive(picture.primitives[i]);
        // One unreadable step rejects the whole picture, so a partly rebuilt scene is never
        // returned.
        if (!primitive)
            return Failure{"the map holds a drawing step this module does not know"};
        scene.primitives.push_back(std::move(*primitive));
    }
    return scene;
}

}  // namespace quorvane::draw
