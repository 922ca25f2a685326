/*
 * Builds a ready-made library of four groups with four links each, as sample content that shows
 * the different action types. The last text of each link fits its action: a path for Finder and VS
 * Code, a web address for Chrome, a command line for Terminal and Shell.
 */
#include "app/app_delegate.h"

namespace vantarel {

// Makes a new library on each call and leaves `groups` alone; putting it to use is up to the
// caller.
Library AppDelegate::defaultGroups() const {
    Library library;
    library.push_back(makeGroup(
        "VSCode", 20, 20, 180, 250, "#1a202c", "#2d3748", "", false,
        {
            makeLink("Project01", "📊", "#3b82f6", "VS Code", "/Users"),
            makeLink("[Sample Project]", "➕", "#22c55e", "VS Code", "/Users"),
            makeLink("Config Files", "📄", "#f97316", "Finder", "/Users"),
            makeLink("Dev Docs", "📝", "#a855f7", "Chrome", "https://docs.example.com/"),
        }));
    // The first two numbers set the groups apart: 20, 280 and 540 with 20 for the first three,
    // then 20 with 300 for the last.
    library.push_back(makeGroup(
        "Servers", 280, 20, 180, 250, "#1a202c", "#2d3748", "", false,
        {
            makeLink("192.168.1.10", "💻", "#14b8a6", "Terminal", "ssh admin@192.168.1.10"),
            makeLink("DB Server", "🗄️", "#ef4444", "Terminal", "ssh dbadmin@db.example.internal"),
            makeLink("AWS Console", "☁️", "#eab308", "Chrome", "https://console.cloud.example.com/"),
            makeLink("Prod Website", "🌐", "#22c55e", "Chrome", "https://www.example.com/"),
        }));
    library.push_back(makeGroup(
        "Segédappok", 540, 20, 180, 250, "#1a202c", "#2d3748", "", false,
        {
            makeLink("Képernyőfotó", "📷", "#ec4899", "Shell",
                     "screencapture -i ~/Desktop/screenshot.png"),
            makeLink("Szöveg Converter", "📦", "#14b8a6", "Finder", "/Applications"),
            makeLink("SQL Tool", "💿", "#3b82f6", "Finder", "/Applications"),
            makeLink("Automator Script", "⚙️", "#a855f7", "Shell",
                     "automator ~/Scripts/myscript.workflow"),
        }));
    library.push_back(makeGroup(
        "Munka", 20, 300, 180, 250, "#1a202c", "#2d3748", "", false,
        {
            makeLink("Kliens Projekt", "📧", "#3b82f6", "VS Code", "/Users"),
            makeLink("Feladatok", "🚀", "#ec4899", "Chrome", "https://tasks.example.com/"),
            makeLink("Meeting Link", "📩", "#22c55e", "Chrome", "https://meet.example.com/"),
            makeLink("Jegyzetek", "📍", "#f97316", "Finder", "~/Documents/Notes"),
        }));
    return library;
}

}  // namespace vantarel
