#pragma once
// The main window's filter field. Its text names what the trip list, the
// printout and the export show: "All", a named date range ("Today",
// "This Week", "Last Month" ...), a typed range of two short dates joined by
// " to ", or any other text, which is searched for in each trip's search
// text. withinRange answers, for one trip, whether it passes.
//
// Nothing is cached: every call reads the text and the clock afresh, so a
// list refreshed after midnight uses the new day.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ComboBox.h"
#include "platform/Date.h"
#include "platform/Text.h"

class RangeSelectionComboBox : public platform::ComboBox {
public:
    // Whether a trip with this date and this search text passes the filter.
    // The date is read only when the text names a range (a trip without a
    // date passes no range); the search text only when it does not.
    virtual bool withinRange(const std::shared_ptr<platform::Date>& date, const std::string& text);
    // The same, with the search text made only when it is needed (the trip
    // list asks for 100,000 trips at a time).
    bool withinRange(const std::shared_ptr<platform::Date>& date,
                     const std::function<std::string()>& text);

    // The first and last moment of the range the text names; nil when the
    // text names no range ("All" and search texts).
    virtual std::shared_ptr<platform::Date> GetStartDate();
    virtual std::shared_ptr<platform::Date> GetEndDate();

    // The filter as the text and the clock give it at one moment: what
    // withinRange decides, with the text read and the bounds computed once.
    // A refill of the trip list tests all its trips against one Filter, so
    // a refill that runs across midnight keeps the day it started with.
    struct Filter {
        enum class Kind { All, Range, Search };
        Kind kind = Kind::All;
        int64_t start = 0, end = 0;  // total seconds, both included (Range)
        std::string search;          // the whole text (Search)
        platform::TextFinder finder; // `search`, made ready to be found in many texts
        bool isSearch() const { return kind == Kind::Search; }
        bool passes(const std::shared_ptr<platform::Date>& date, const std::function<std::string()>& text) const;
        // For a search: whether a trip with this search text passes.
        bool searchPasses(std::string_view text) const;
        // For "All" and a range: whether a trip dated so (its date's total
        // seconds; `dated` false: no date) passes.
        bool datePasses(bool dated, int64_t seconds) const;
    };
    Filter currentFilter();
};
