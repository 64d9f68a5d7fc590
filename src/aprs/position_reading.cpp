#include "aprs/position_reading.h"

namespace quorvane::aprs {

std::string_view refusal_name(PositionRefusal why) {
    switch (why) {
        case PositionRefusal::none:
            return "none";
        case PositionRefusal::field_empty:
            return "field empty";
        case PositionRefusal::layout_unknown:
            return "layout unknown";
        case PositionRefusal::compressed_too_short:
            return "compressed too short";
        case PositionRefusal::compressed_not_base91:
            return "compressed not base-91";
        case PositionRefusal::layout_broken:
            return "layout broken";
        case PositionRefusal::ambiguous:
            return "ambiguous";
        case PositionRefusal::hemisphere_unknown:
            return "hemisphere unknown";
        case PositionRefusal::minutes_out_of_range:
            return "minutes out of range";
        case PositionRefusal::hundredths_out_of_range:
            return "hundredths out of range";
        case PositionRefusal::off_the_globe:
            return "off the globe";
        case PositionRefusal::no_fix:
            return "no fix (0 N 0 E)";
        case PositionRefusal::destination_not_six:
            return "destination not six characters";
        case PositionRefusal::destination_not_digits:
            return "destination not digits";
        case PositionRefusal::info_too_short:
            return "info too short";
        case PositionRefusal::dti_without_position:
            return "DTI without position";
        case PositionRefusal::dti_unsupported:
            return "DTI unsupported";
    }
    return "unknown";
}

}  // namespace quorvane::aprs
