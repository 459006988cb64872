/*
 * Holds the wording of the help pages, which help_pages.cpp places at fixed pixels or in boxes of
 * cells. Line breaks and blanks are therefore layout: \r ends a line, and empty rows and runs of
 * blanks leave room for pictures. In kPrintingIdeas, for instance, 20 leading blanks move text
 * from column 5 to column 25, x = 200 with cells of 8 pixels, clear of a picture that ends at x =
 * 194. Adding or dropping a line shifts all those below it, so the pictures, pointer lines and row
 * count of the box have to be checked with it.
 */
#include "help/help_texts.h"

namespace notionex::help_text {

// These views are set by constant initialisation, which comes before any start-up code runs in
// other files. The page tables in help_pages.cpp copy the views while they are being set up and
// depend on that; a text put together at run time could still be empty when they read it. A const
// at namespace scope is also local to its file unless declared extern beforehand, so the header
// must stay included above. The views point at literals, so nothing has to be freed. In kMotto the
// growing indent, 8 and then 21 blanks, sets the three words as a staircase.
const std::string_view kDedication = "Dedicated to the philosophy that software should be:";
const std::string_view kMotto = "FUN\r        USEFUL\r                     EASY-TO-USE";
const std::string_view kConcept = "... what a concept!";

// Overview, first screen: why NOTIONEX was made and what comes with it.
// Sixteen lines from y = 137 end above y = 282, where the wipe before the
// second screen ends: only at the glyphs' height apart (9 pixels) do they fit.
const std::string_view kOverviewIntro =
    "Not everyone loves digging through 12 pound manuals or spending\r"
    "evenings learning a program before it does anything useful.\r"
    "NOTIONEX was made for the rest of us: a few screens, a few keys,\r"
    "and every idea kept the moment you save it. There is nothing to\r"
    "set up and nothing to learn by heart.\r"
    "\r"
    "Catalogue whatever you want to keep: ideas for inventions,\r"
    "plots and characters for a novel, recipes, business ideas, or\r"
    "the answer that came to you in the shower - and find it again\r"
    "in seconds, by a word of it or from a list of them all.\r"
    "\r"
    "To get you started, NOTIONEX comes with a file of inspirational\r"
    "quotations, one of which greets you before you add ideas, and a\r"
    "RESOURCE file of synopses of books and software on creativity,\r"
    "writing and thinking.\r"
    "Choose Continue to learn how to move around.";

// Overview, second screen: keys, mouse, screen help, the sample files, the
// file the start begins with and where the settings are made. The 29 rows of
// its box are full.
const std::string_view kOverviewMoving =
    "You will be able to move around and select options in NOTIONEX\r"
    "with the keyboard or with any mouse: click a button or an icon\r"
    "to choose it, or click into a field to type there.\r"
    "\r"
    "The keys you need:\r"
    "   Tab         moves to the next object on the screen\r"
    "   Shift+Tab   moves back to the one before\r"
    "   Arrow keys  move to the nearest object in that direction\r"
    "   Enter       chooses the object that is shown selected\r"
    "   Esc         goes back to the first object or closes a panel\r"
    "   Ctrl+F, /   quick find on the main menu; F11 full screen\r"
    "   Ctrl+V/C/X  paste, copy or cut; Ctrl+S saves the idea\r"
    "\r"
    "Most screens have help of their own: look for a Help button or\r"
    "a \"?\" icon, and for the hints at the bottom of the screen.\r"
    "\r"
    "NOTIONEX comes with sample idea files - SAMPLE01.CRD,\r"
    "SAMPLE02.CRD and so on - to try every feature before you type\r"
    "ideas of your own; delete them with the FILE MANAGER to start\r"
    "afresh. The next start begins with the file you last selected.\r"
    "\r"
    "Two settings, off at first, are made in a terminal:\r"
    "notionex --set skip-clock=on leaves the clock out when you come\r"
    "back to the menu; notionex --set quote-once-a-day=on shows the\r"
    "quote of the day before the first ADD of a day only.\r"
    "\r"
    "NOTIONEX is meant to grow with the people who use it: write down\r"
    "a feature you miss (as an idea in NOTIONEX, of course) and tell\r"
    "us about it. Thank you, and enjoy your ideas!";

// Extra Features: the quotation and resource databases; the images sit in the indented rows.
const std::string_view kQuotesAndResources =
    "NOTIONEX features two special databases which are included for\r"
    "your inspiration and your research.\r"
    "\r"
    "\r"
    "            1: The Quotation Database\r"
    "            More than 300 quotations on ideas, work, courage\r"
    "            and imagination. One is picked at random as the\r"
    "            quote of the day: choose the Quotes icon, or meet\r"
    "            one before every ADD and after every report you\r"
    "            print. Answer YES to \"More?\" for another one, NO\r"
    "            to go on.\r"
    "\r"
    "\r"
    "\r"
    "            2: The Resource Database\r"
    "            Synopses of classic books on creativity, writing\r"
    "            and thinking, and of well-known free software for\r"
    "            organizing ideas. Choose the Resources icon and\r"
    "            page through the cards with \"Next\" and\r"
    "            \"Previous\"; \"Return to Main Menu\" takes you back.\r"
    "\r"
    "\r"
    "Both databases can be read but not yet changed: planned upgrades\r"
    "of NOTIONEX will let you edit them and add quotations and\r"
    "resources of your own.";

// File Manager: idea files; the File Mgr image stands right of the short rows.
const std::string_view kIdeaFiles =
    "NOTIONEX makes it EASY for you to manipulate and organize your\r"
    "ideas. Each idea file is a free-form database: there are no\r"
    "forms to design and no fields to define, and you find an idea\r"
    "again by any whole or partial word of it - \"garden\" finds\r"
    "\"Gardening tips\" as well as \"the rose garden\".\r"
    "\r"
    "Before you can ADD an idea you need a file to keep it in, so\r"
    "the first thing to do is to create one. As long as no file is\r"
    "active, the main menu leads you straight to the FILE MANAGER.\r"
    "\r"
    "To create, SELECT, RENAME or DELETE an idea file, choose\r"
    "the File Mgr icon on the main menu: the FILE MANAGER.\r"
    "A file you DELETE goes to the folder TRASH in the\r"
    "data directory, which keeps the last 20: SELECT it\r"
    "there to bring it back.\r"
    "\r"
    "There are two ways to organize what you keep:\r"
    " - one file for everything, with a CATEGORY on each\r"
    "   idea (\"Recipes\", \"Work\", \"Novel\") to tell them\r"
    "   apart, or\r"
    " - one file for each kind of information: RECIPES.CRD for\r"
    "   recipes, NOVEL.CRD for the plot of your novel, and so on.\r"
    "The lists show the category beside every title, so both ways\r"
    "work well: choose the one that suits the way you think.\r"
    "\r"
    "To look around first, SELECT one of the sample data files\r"
    "(SAMPLE01.CRD, SAMPLE02.CRD ...) and browse its ideas.";

// Add/Edit, first screen: adding ideas; the images stand in the gap and right of the short rows.
const std::string_view kAddingIdeas =
    "You ADD new ideas to files by selecting the           icon\r"
    "on the main menu. An idea always goes into\r"
    "the active file, so a file must be SELECTED\r"
    "first.\r"
    "\r"
    "When no file is active, the main menu\r"
    "begins with the cursor on the File Mgr\r"
    "icon: choose it to SELECT or create a\r"
    "file. The active file's name is then\r"
    "shown at the bottom of the main menu,\r"
    "and you can choose the Add icon.\r"
    "\r"
    "The quote of the day greets you first;\r"
    "answer NO to \"More?\" to go on to the ADD screen.\r"
    "\r"
    "The date is filled in for you from the computer's clock.\r"
    "Type a CATEGORY and an IDEA TITLE: these two are what the\r"
    "lists show when you look for your ideas later, so make them\r"
    "telling. Both must be given, and neither may start with a\r"
    "blank. Then describe the idea in up to 35 lines.\r"
    "\r"
    "Choose SAVE to keep it. NOTIONEX confirms that the idea has\r"
    "been saved, and you can ADD another one or CONTINUE to the\r"
    "main menu.";

// Add/Edit, second screen: editing ideas.
const std::string_view kEditingIdeas =
    "As with ADDing, when you wish you EDIT ideas in a particular \r"
    "file, that file must be the active one: SELECT it with the\r"
    "FILE MANAGER first.\r"
    "\r"
    "To change an idea, go to the\r"
    "ideas column of the main menu\r"
    "and choose Edit, which is this          icon. NOTIONEX then\r"
    "asks you how you want to find\r"
    "the idea:\r"
    "\r"
    " - by a TEXT SEARCH: type a whole or partial word and NOTIONEX\r"
    "   looks for it in the date, title, category and description\r"
    "   of every idea. The title and category of every match are\r"
    "   listed, and you pick the one you want; or\r"
    " - from the LIST of all the ideas in the file, shown in the\r"
    "   order in which they were entered.\r"
    "\r"
    "The idea then appears just as you typed it. Change what you\r"
    "like and choose SAVE to keep the changes, or DELETE to remove\r"
    "the idea from the file; NOTIONEX asks you first. A deleted idea\r"
    "is kept in the trash, TRASH.CRD, with the last 1,000 others:\r"
    "SELECT that file, find the idea and choose Restore on its view\r"
    "screen, and it goes back to the end of the file it came from.";

// Browse/Search: viewing ideas.
const std::string_view kViewingIdeas =
    "There may be times when you do not want to EDIT the ideas in \r"
    "a file but only look at them: to read through them, or to let\r"
    "someone else browse them without any\r"
    "risk of a change.\r"
    "\r"
    "For this, NOTIONEX has the VIEW\r"
    "column of the main menu, showing this          icon. With Find\r"
    "Text you look for ideas by a\r"
    "TEXT SEARCH; with View List you pick\r"
    "them from the LIST of all the ideas in the file.\r"
    "\r"
    "A text search looks for any whole or partial word in the date,\r"
    "title, category and description of every idea, and lists the\r"
    "title and category of every match. Choose a line of the list\r"
    "and the idea is shown in full, just as it was entered.\r"
    "\r"
    "The VIEW icons do not allow editing: what you see cannot be\r"
    "changed or deleted by mistake. To change an idea, use the Edit\r"
    "icon of the ideas column instead.\r"
    "\r"
    "As always, the file you look at is the active file: SELECT it\r"
    "with the FILE MANAGER first.";

// Print: the three reports.
const std::string_view kPrintingIdeas =
    "Printing your files of ideas with NOTIONEX is initiated by \r"
    "choosing one of the Print icons on the main menu. What is\r"
    "printed is the active file, whose name is shown at the bottom\r"
    "of the main menu, so SELECT the file with the FILE MANAGER\r"
    "first. NOTIONEX prints plain text, so any printer will do,\r"
    "from a dot-matrix printer to a laser printer.\r"
    "\r"
    "                    There are three ways to print:\r"
    "\r"
    "                    PRINT ALL: every idea of the file in\r"
    "                    full, one idea a page.\r"
    "                    PRINT SELECTED: only the ideas you\r"
    "                    select, found by a TEXT SEARCH or\r"
    "                    picked from the LIST of all ideas.\r"
    "                    TITLES ONLY: a list of the titles\r"
    "                    with their date and category, but\r"
    "                    without the descriptions.\r"
    "\r"
    "Make sure the printer is switched on and has paper before you\r"
    "start: if it is not ready, NOTIONEX says so and you can try\r"
    "again. The quote of the day follows every report.";

}  // namespace notionex::help_text
