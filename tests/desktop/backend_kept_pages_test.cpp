// How a dialog page splits into the skeleton its kept view is found by and
// what a refill puts into it.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_kept_pages.h"

namespace vantarel::gtk {
namespace {

// The opening tag of the element with the dialog's values. Whatever stands between it and the
// closing script tag is data.
const std::string kData = R"(<script type="application/json" id="dialog-data">)";

// The title is put in twice under one fill name, which is allowed as long as both texts are the
// same.
std::string page(const std::string& title, const std::string& buttons, const std::string& data) {
    return "<title data-fill=\"title\">" + title + "</title><h1 id=\"h\" data-fill=\"title\">" +
           title + "</h1>" + kData + data + "</script><div data-fill=\"buttons\">" + buttons +
           "</div>";
}

TEST(KeptPages, AddAndEditPagesShareOneSkeletonAndKeepTheirTitleAndButtons) {
    const std::string buttons = "<button data-action='delete'>Delete</button>";
    const auto edit = splitDialogPage(page("Edit Link", buttons, R"({"title":"a"})"));
    const auto add = splitDialogPage(page("Add New Link", "", "null"));
    ASSERT_TRUE(edit && add);
    EXPECT_EQ(edit->skeleton, add->skeleton);
    // The skeleton is the page with the title, the buttons and the data emptied. The add page,
    // with no buttons and "null" as data, therefore comes to the same one.
    EXPECT_EQ(edit->skeleton, page("", "", ""));
    EXPECT_EQ(edit->values, R"({"title":"a"})");
    using Parts = std::vector<std::pair<std::string, std::string>>;
    // Two elements are filled with the title but it is listed once, and the parts keep the order
    // of the page.
    EXPECT_EQ(edit->parts, (Parts{{"title", "Edit Link"}, {"buttons", buttons}}));
    // The values travel as one quoted string with their inner quotes escaped, while the parts
    // become an object from fill name to content.
    EXPECT_EQ(fillScript(*edit), "fillDialog(\"{\\\"title\\\":\\\"a\\\"}\",{\"title\":\"Edit "
                                 "Link\",\"buttons\":\"<button data-action='delete'>Delete</"
                                 "button>\"})");
}

TEST(KeptPages, WhatCannotBeSplitSafelyIsNotKept) {
    struct Case {
        const char* name;
        std::string html;
        bool splits;
    };
    // With two data elements, or two texts under one name, there is no single value to refill
    // from, so the split is refused.
    const Case cases[] = {
        {"no data element", "<h1 data-fill=\"title\">A</h1>", false},
        {"two data elements", kData + "1</script>" + kData + "2</script>", false},
        {"a filled element without its end", kData + "</script><h1 data-fill=\"t\">A", false},
        {"one name with two texts",
         "<i data-fill=\"t\">A</i><b data-fill=\"t\">B</b>" + kData + "</script>", false},
        // Data may hold anything, the marker's text too: it stays the data.
        {"the marker inside the data", kData + "<b data-fill=\"t\">x</b></script>", true},
    };
    for (const auto& c : cases) {
        const auto split = splitDialogPage(c.html);
        EXPECT_EQ(split.has_value(), c.splits) << c.name;
        // The marker inside the data must not be taken for a part of the page, so the one page
        // that splits has no parts at all.
        if (split && c.splits) EXPECT_TRUE(split->parts.empty()) << c.name;
    }
}

}  // namespace
}  // namespace vantarel::gtk
