/*
 * Formats, parses and compares local calendar times. Arithmetic goes through a count of local
 * seconds that knows no time zone or daylight saving. Parsing has two stages:
 * read_date_time_fields checks the layout, is_real_time the values. The trace stamp and the pane
 * line are put together by hand for speed, the pane line with month names cached from the user's
 * locale, while general_time_text leaves the whole form to that locale.
 */
#include "common/datetime.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "common/whole_number.h"

namespace quorvane {
namespace {

// The user's LC_TIME locale; std::locale("") throws when LANG names a locale that is not
// installed, and then the classic one serves.
const std::locale& user_time_locale() {
    // Chosen once, at first use; a later change of the environment has no effect.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

// The day of a date; a day beyond its month's end counts on into the next month, as mktime does.
std::chrono::local_days local_days_of(const LocalDateTime& t) {
    using namespace std::chrono;
    // Counting from the first of the month carries extra days over: 31 April is 1 April plus 30
    // days, so 1 May. The month itself is not carried and must be 1 to 12.
    return local_days(year(t.year) / month(static_cast<unsigned>(t.month)) / day(1)) +
           days(t.day - 1);
}

// Appends the number as printf's "%0<width>d" writes it: zeros after the sign up to the width.
void append_zero_padded(std::string& out, int value, int width) {
    // Room for any 32-bit int, at most 11 characters with its sign, so to_chars cannot run out of
    // space.
    char digits[16];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
    if (text.front() == '-') {
        out.push_back('-');
        text.remove_prefix(1);
        // The sign takes one place of the width: -5 at width 4 gives "-005".
        --width;
    }
    if (static_cast<int>(text.size()) < width)
        out.append(static_cast<std::size_t>(width) - text.size(), '0');
    out.append(text);
}

std::tm to_tm(const LocalDateTime& t) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // Weekday, so that locales whose date forms name the day print the right one.
    tm.tm_wday = static_cast<int>(std::chrono::weekday(local_days_of(t)).c_encoding());
    // Negative means that it is not known whether daylight saving applies.
    tm.tm_isdst = -1;
    return tm;
}

std::string format_with_locale(const LocalDateTime& t, const char* format) {
    std::ostringstream out;
    out.imbue(user_time_locale());
    const std::tm tm = to_tm(t);
    out << std::put_time(&tm, format);
    return out.str();
}

// The abbreviated month names of the user's locale, made once: every DX line needs one.
const std::string& month_abbreviation(int month) {
    static const auto names = [] {
        std::array<std::string, 12> out;
        for (int m = 1; m <= 12; ++m)
            out[m - 1] = format_with_locale({2000, m, 1}, "%b");
        return out;
    }();
    // A month outside 1 to 12 gets January's name instead of an index outside the array.
    return names[static_cast<size_t>(month >= 1 && month <= 12 ? month - 1 : 0)];
}

}  // namespace

std::string trace_stamp(const LocalDateTime& t) {
    // Written digit by digit: a traced replay writes one stamp per line.
    std::string stamp = "dd/MM/yyyy hh:nn:ss.mmm ";
    // Fills the field from its last digit backwards, always exactly `width` characters: 7 at width
    // 2 gives "07", and 12345 at width 4 keeps only "2345". The separators and the closing space
    // of the pattern are never touched.
    auto put = [&stamp](size_t pos, int value, size_t width) {
        unsigned v = static_cast<unsigned>(value);
        for (size_t i = width; i-- > 0; v /= 10)
            stamp[pos + i] = static_cast<char>('0' + v % 10);
    };
    put(0, t.day, 2);
    put(3, t.month, 2);
    put(6, t.year, 4);
    put(11, t.hour, 2);
    put(14, t.minute, 2);
    put(17, t.second, 2);
    put(20, t.millisecond, 3);
    return stamp;
}

std::string pane_time_text(const LocalDateTime& t) {
    // Written out by hand, as "%02d/%s/%04d %02d:%02d:%02d" would: a busy receiver writes one
    // such line for each DX reception.
    std::string text;
    // The usual text, such as "05/Mar/2024 09:07:03", has 20 characters; the rest is room for
    // longer month names.
    text.reserve(24);
    append_zero_padded(text, t.day, 2);
    text.push_back('/');
    text.append(month_abbreviation(t.month));
    text.push_back('/');
    append_zero_padded(text, t.year, 4);
    text.push_back(' ');
    append_zero_padded(text, t.hour, 2);
    text.push_back(':');
    append_zero_padded(text, t.minute, 2);
    text.push_back(':');
    append_zero_padded(text, t.second, 2);
    return text;
}

std::string general_time_text(const LocalDateTime& t) {
    return format_with_locale(t, "%x %X");
}

std::chrono::local_seconds to_local_seconds(const LocalDateTime& t) {
    using namespace std::chrono;
    // Fields are added up unchecked, so hour 24 becomes midnight of the next day. Milliseconds are
    // dropped.
    return local_days_of(t) + hours(t.hour) + minutes(t.minute) + seconds(t.second);
}

LocalDateTime from_local_seconds(std::chrono::local_seconds t) {
    using namespace std::chrono;
    // floor rounds down before 1970 too, which keeps the time of day from going negative: -1
    // second is 31 December 1969, 23:59:59.
    const local_days day = floor<days>(t);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(t - day);
    return LocalDateTime{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         static_cast<int>(time.hours().count()),
                         static_cast<int>(time.minutes().count()),
                         static_cast<int>(time.seconds().count()),
                         0};
}

// Counts the minute boundaries between the two times, not full minutes elapsed: 10:00:59 to
// 10:01:00 gives 1, 10:00:00 to 10:00:59 gives 0. The result is negative when `to` lies in an
// earlier minute.
std::int64_t minutes_crossed(const LocalDateTime& from, const LocalDateTime& to) {
    using namespace std::chrono;
    const auto minute_of = [](const LocalDateTime& t) {
        return floor<minutes>(to_local_seconds(t));
    };
    return (minute_of(to) - minute_of(from)).count();
}

std::optional<LocalDateTime> parse_local_date(std::string_view text) {
    // The exact length comes first, so that the fixed positions below exist and nothing may follow
    // the day.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = read_digits(text, 0, 4), month = read_digits(text, 5, 2),
               day = read_digits(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const LocalDateTime date{*year, *month, *day, 0, 0, 0, 0};
    if (!is_real_time(date))
        return std::nullopt;
    return date;
}

bool is_real_time(const LocalDateTime& t) {
    using namespace std::chrono;
    // Tested before the chrono types are built, since their month and day are only specified for
    // values up to 255.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31)
        return false;
    const year_month_day date{year(t.year), month(static_cast<unsigned>(t.month)),
                              day(static_cast<unsigned>(t.day))};
    // ok() knows the length of each month and leap years, so 30 February fails here. A leap
    // second, 60, is refused as well.
    return date.ok() && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
           t.second >= 0 && t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
}

// Checks only layout and digits: month 13 or hour 99 passes, so a caller that needs a real time
// must also ask is_real_time.
std::optional<LocalDateTime> read_date_time_fields(std::string_view text) {
    // yyyy-mm-ddThh:mm:ss[.fff]
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = read_digits(text, 0, 4), month = read_digits(text, 5, 2),
               day = read_digits(text, 8, 2), hour = read_digits(text, 11, 2),
               minute = read_digits(text, 14, 2), second = read_digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    LocalDateTime t{*year, *month, *day, *hour, *minute, *second, 0};
    if (text.size() > 19) {
        // After the seconds comes nothing, or a dot with one to three digits; a bare dot is
        // refused.
        if (text[19] != '.' || text.size() > 23 || text.size() == 20)
            return std::nullopt;
        const size_t digits = text.size() - 20;
        const auto fraction = read_digits(text, 20, digits);
        if (!fraction)
            return std::nullopt;
        t.millisecond = *fraction;
        // Scales a short fraction to milliseconds: ".5" is read as 5 and multiplied twice to 500,
        // ".25" once to 250.
        for (size_t i = digits; i < 3; ++i)
            t.millisecond *= 10;
    }
    return t;
}

std::optional<LocalDateTime> parse_local_date_time(std::string_view text) {
    const std::optional<LocalDateTime> t = read_date_time_fields(text);
    // Layout first, then values: 2024-02-30T10:00:00 reads well but is refused here.
    if (!t || !is_real_time(*t))
        return std::nullopt;
    return t;
}

}  // namespace quorvane
