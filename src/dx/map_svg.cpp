/*
 * Serialises a MapScene into SVG text, one element per primitive. map_svg writes the document
 * frame and the background, then visits the primitives in order, and the type held by each variant
 * picks the matching write overload, which appends to the shared output string. Coordinates pass
 * through number and station texts through xml_escaped, so neither locale nor markup characters
 * can break the document. A new kind of primitive needs its own write overload before this
 * compiles.
 */
#include "dx/map_svg.h"

#include <charconv>
#include <type_traits>

#include "common/utf8_text.h"

namespace quorvane::dx {
namespace {

// Where the text's vertical middle sits relative to its baseline, as a share of its size.
constexpr double kMiddleToBaseline = 0.35;

// Two decimals at most, with "." whatever the user's LC_NUMERIC says: SVG knows no other.
std::string number(double value) {
    // Room for a sign, 28 digits, the point and two decimals.
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    // The fixed format with two decimals always writes a point, so stripping zeros stops there at
    // the latest: "100.00" becomes "100." and then "100", never "1".
    std::string result(text, written.ptr);
    // "12.50" -> "12.5", "12.00" -> "12"
    result.erase(result.find_last_not_of('0') + 1);
    if (result.back() == '.')
        result.pop_back();
    return result;
}

std::string_view anchor_name(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::kStart:
            return "start";
        case TextAnchor::kMiddle:
            return "middle";
        case TextAnchor::kEnd:
            return "end";
    }
    // Reached only by a value outside the enumerators; with no default case above, compilers can
    // warn when a new one is not handled.
    return "start";
}

void write(std::string& out, const MapCircle& circle) {
    // The explicit "none" matters: SVG fills shapes black by default, which would hide everything
    // drawn before the ring.
    out += "<circle cx=\"" + number(circle.cx) + "\" cy=\"" + number(circle.cy) + "\" r=\"" +
           number(circle.radius) + "\" fill=\"none\" stroke=\"" + circle.colour.hex() +
           "\" stroke-width=\"" + number(circle.width) + "\"";
    if (circle.dashed)
        out += " stroke-dasharray=\"4 3\"";
    out += "/>\n";
}

void write(std::string& out, const MapLine& line) {
    out += "<line x1=\"" + number(line.x1) + "\" y1=\"" + number(line.y1) + "\" x2=\"" +
           number(line.x2) + "\" y2=\"" + number(line.y2) + "\" stroke=\"" + line.colour.hex() +
           "\" stroke-width=\"" + number(line.width) + "\"/>\n";
}

void write(std::string& out, const MapDot& dot) {
    // SVG centres a stroke on the edge, so half the outline width lies outside the radius.
    out += "<circle cx=\"" + number(dot.cx) + "\" cy=\"" + number(dot.cy) + "\" r=\"" +
           number(dot.radius) + "\" fill=\"" + dot.fill.hex() + "\" stroke=\"" + dot.outline.hex() +
           "\" stroke-width=\"" + number(dot.outline_width) + "\"/>\n";
}

void write(std::string& out, const MapText& text) {
    // SVG places text by its baseline, so y moves down: a middle at 320 with size 10 is written as
    // 323.5.
    out += "<text x=\"" + number(text.x) + "\" y=\"" +
           number(text.y + text.size * kMiddleToBaseline) + "\" font-size=\"" + number(text.size) +
           "\" fill=\"" + text.colour.hex() + "\" text-anchor=\"";
    out += anchor_name(text.anchor);
    out += "\"";
    if (text.bold)
        out += " font-weight=\"bold\"";
    out += ">";
    // The one place where text from outside the drawing code enters an element; the other values
    // are numbers, hex colours or fixed words.
    out += xml_escaped(text.text);
    out += "</text>\n";
}

void write(std::string& out, const MapRect& rect) {
    out += "<rect x=\"" + number(rect.x) + "\" y=\"" + number(rect.y) + "\" width=\"" +
           number(rect.width) + "\" height=\"" + number(rect.height) + "\" fill=\"" +
           rect.fill.hex() + "\"/>\n";
}

void write(std::string& out, const MapPolygon& polygon) {
    // SVG closes a polygon by itself, so the first point need not be repeated at the end.
    out += "<polygon points=\"";
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += number(polygon.points[i].x) + "," + number(polygon.points[i].y);
    }
    // Leaves the attribute's quote open; both branches below end inside a quoted value, which the
    // stroke part then closes.
    out += "\" fill=\"";
    if (polygon.fill_opacity > 0) {
        out += polygon.fill.hex() + "\" fill-opacity=\"" + number(polygon.fill_opacity);
    } else {
        out += "none";
    }
    out += "\" stroke=\"" + polygon.outline.hex() + "\" stroke-width=\"" + number(polygon.width) +
           "\" stroke-linejoin=\"round\"/>\n";
}

}  // namespace

std::string xml_escaped(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // No step in the loop header: each branch advances by the bytes it consumed.
    for (std::size_t at = 0; at < bytes.size();) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
        const unsigned char byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = utf8_sequence_length(bytes, at); length > 0) {
                out.append(bytes.substr(at, length));
                at += length;
            } else {
                // The byte's value becomes a numeric character reference: 0xE9 gives number 233,
                // "é". Only this byte is consumed, so reading resumes at the next one.
                out += "&#" + std::to_string(byte) + ";";
                ++at;
            }
            continue;
        }
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // XML 1.0 allows no control characters but tab, LF and CR.
                if (byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r')
                    out += static_cast<char>(byte);
        }
        // Also steps past a dropped control character.
        ++at;
    }
    return out;
}

std::string map_svg(const MapScene& scene) {
    const std::string side = std::to_string(scene.size);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox equals the pixel size, so scene coordinates are written without scaling. The
    // font family set here is inherited by the text elements.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
           "\" viewBox=\"0 0 " + side + " " + side +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
    // Must be the first shape, since SVG paints later elements over earlier ones; the primitives
    // rely on the same rule for their layers.
    out += "<rect width=\"" + side + "\" height=\"" + side + "\" fill=\"" + scene.background.hex() +
           "\"/>\n";
    for (const MapPrimitive& primitive : scene.primitives)
        std::visit([&out](const auto& shape) { write(out, shape); }, primitive);
    out += "</svg>\n";
    return out;
}

}  // namespace quorvane::dx
