/*
 * Checks the built-in table of pad-submission site rows, and the category list, against
 * expectations written out in this test. Sites walks g_builtinPadSites up to the row whose name is
 * empty, and every test reads rows through it; Text turns a fixed-width char array into a string.
 * The Grouped tables list each stored value once, with the rows that hold it. Expected flattens
 * such a table into a name-to-value map, and Found builds the same kind of map from one column of
 * the live table, so a single comparison checks both which rows have a value and what that value
 * is.
 */
#include "ferncliff/core/PadRecords.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Collects pointers to every row before the terminator row, which is recognised by an empty name.
// The table must end with such a row, or the loop runs past its end. With 596 rows plus the
// terminator it returns 596 pointers. The vector is rebuilt on each call, so each loop over
// Sites() walks the whole table again.
std::vector<const PADSITE*> Sites()
{
    std::vector<const PADSITE*> rows;
    // Only the first byte of the name is tested, so any row whose name starts with NUL ends the
    // walk, whatever its other fields hold.
    for (const PADSITE* row = g_builtinPadSites; row->szname[0] != '\0'; ++row)
        rows.push_back(row);
    return rows;
}

// strnlen bounds the scan by the array width N, so a field filled to its full width with no NUL
// still yields N characters instead of reading into the next field. A char[8] holding "ok"
// followed by NULs gives "ok". Eight non-NUL bytes give an 8-character string.
template <size_t N>
std::string Text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Linear, case-sensitive search by exact name over a fresh Sites() list. It returns the first
// match, or nullptr when none exists, and callers assert against nullptr before dereferencing.
// Names are checked to be unique by the first test, so the first match is the only one.
const PADSITE* FindSite(std::string_view name)
{
    for (const PADSITE* row : Sites()) {
        if (Text(row->szname) == name)
            return row;
    }
    return nullptr;
}

// One stored column value, together with the names of all rows expected to hold exactly that
// value. A value shared by many rows is therefore written once.
struct Grouped {
    const char* value;
    std::vector<const char*> names;
};

// The rows named after their sites, in table order; nine host-named rows stand between them.
const char* const kNamedRows[] = {
        "10000apps", "1000files", "10000files", "1securitycenter", "1st-download", "2archive", "2haveit", "3d2f",
        "4-software-downloads", "4pcsoft", "4soft", "4software2download", "5awards", "5cup", "5moons", "5psoft",
        "5star-shareware", "5starfiles", "5starshare", "5starsoft", "8844download", "aaafreebies", "ab-archive",
        "abazillion", "abcdatos", "absoluteshareware", "acidfiles", "advertiserstools", "activemerge", "addmine",
        "addprograms", "afreecodec", "afreego", "alienpicks", "alistdownloads", "allandbest", "allapp",
        "allsharewareproducts", "allsoftshare", "allthesoft", "alltopsoft", "alphadownloads", "alphasoftup",
        "amazedgames", "amazingdownloads", "amazingfiles", "ancysoft", "annesoft", "appdown", "askfiles",
        "asharejunqtion", "asp-shareware", "atomicdownload", "audio-video-tools", "audiovideobox", "avsdownload",
        "awardforbest", "awdspot", "best-free-download", "best-software", "bestfreewaredownload", "bestinware",
        "bestsecuritytips", "bestshareware", "bestsoftware4download", "bestvistadownloads", "betterfiles",
        "betterwindowssoftware", "biz2consumer", "bluechillies", "bluesofts", "blueprograms", "bobsoft",
        "brothersoft", "bumpersoft", "business-spreadsheets", "butterflydownload", "by32", "byte-flow",
        "c-download", "canadiancontent", "canistotasoftware", "catdownload", "cd-dvd-recovery", "cleansofts",
        "com-download", "convertzone", "coolcomputing", "coolscreens", "coredownload", "criticalfiles", "cuteapps",
        "cyhnet", "dailysofts", "dakotadownloads", "dalexis", "daolnwod", "datapicks", "ddimp", "ddipr", "ddirp",
        "devgalaxy", "diamondslastforever", "digimodes", "dirfile", "discountfiles", "discoveres", "dissoft",
        "dnka", "do-download", "dodownload", "doupload", "down64", "download-by", "download-max", "download-soft",
        "download-tipp", "download-up", "download25", "download2me", "download2pc", "download2you", "download3000",
        "download32", "download3k", "download4people", "download4you", "download5000", "downloadarsivi",
        "downloadchoice", "downloadery", "downloadfreetrial", "downloadfrenzy", "downloadhaven",
        "downloadjunction", "downloadlover", "downloadmost", "downloadpipe", "downloadready", "downloadry",
        "downloads2", "downloads2k", "downloadsarea", "downloadsfiles", "downloadshaft", "downloadshareware",
        "downloadsofts", "downloadsoftware", "downloadsoftware4free", "downloadspin", "downloadsplaza",
        "downloadtip", "downloadtopc", "downloadtube", "downloadwasp", "downzine", "ducksters", "dvdsoft",
        "dvdtrades", "easyhtools", "ebookslibrary", "edu-soft", "efreedown", "efreedvd", "enterhelp",
        "eurodownload", "exefiles", "fast-download", "file-archive", "file-portal", "filearcade", "fileboost",
        "filebuggy", "filecart", "filechase", "filecluster", "filedudes", "fileedge", "filefin", "fileflash",
        "filegets", "fileguru", "filehungry", "filelight", "filelover", "filemania", "fileoasis", "fileparade",
        "filepicks", "fileplaza", "files54", "filesarchive", "filesclub", "fileshome", "filesland",
        "filesrepository", "filesweb", "fileterra", "filetransit", "filetrial", "filevalley", "filevolution",
        "finaldownload", "financialshareware", "find-software", "findapp", "findexe", "findmysoft",
        "findsoftwares", "fivesign", "fixieonline", "force10soft", "free-download-game",
        "free-downloadable-software", "free-downloads", "free-downloads-planet", "free-downloads-software",
        "free-games-box", "free-software-downloads", "free-software-programs", "free-software-shareware-downloads",
        "free-to-try", "freebizfiles", "freeddls", "freedownloadmanager", "freedownloads", "freedownloadsarchive",
        "freedownloadscenter", "freedownloadsdir", "freedownloadsplace", "freefileszone", "freefunfiles",
        "freegamebox", "freesharewaredepot", "freesharewarecenter", "freeshareweb", "freetrialdownloads",
        "freevistafiles", "freeware", "freeware-base", "freeware-downloads", "freeware-master", "freeware1",
        "freeware2have", "freeware95", "freewarebox", "freewareearth", "freewarelive", "freesharewelt",
        "freewarepark", "freewareseek", "freewarex", "freiesoft", "freshfolder", "freshshare", "friendlydownloads",
        "fungamesplaza", "game-remakes", "gamealbum", "gamethat", "gearsbox", "geeez", "generalfreeware",
        "generalshareware", "getfreesofts", "getsomesoft", "getyourfile", "giveawayoftheday", "globalshareware",
        "goldsofts", "goloads", "gonnasoft", "ham-software", "handyarchive", "hot-shareware", "heise",
        "hotcomputersoftware", "hotsoft32", "hotwinfiles", "in", "inertiasoftware", "inter-search", "ishowweb",
        "isofthouse", "itilfoundations", "itlocation", "itshareware", "itsoftpr", "ivertech", "jumbo",
        "kingdownloads", "ksourcerer", "lanctrl", "lastdownload", "lemonfiles", "leokrut", "lightsparkle",
        "linkshareware", "lmphotonics", "macrodownloads", "macfiles", "macwares", "mapistore", "maxddl", "mayzer",
        "megarelease", "mmau", "mobile-phone", "most-downloaded", "mostshareware", "mostwantedfiles",
        "mp3cdsoftware", "mp3starfish", "mpegx", "multimediatools", "my-install", "mycmd", "myfreewares",
        "mymusictools", "mysharewares", "mysoftoday", "mysoftreview", "mysoftsearch", "myzips", "necromancers",
        "net-matrix", "netware", "newfreedownloads", "newsoft2006", "npsoft", "npware", "objectsspace", "omitovo",
        "onekit", "onlyscreensavers", "openscreensaver", "padbuilder", "paddb", "padfile", "padfm",
        "padrepository", "padring", "padtube", "paulspicks", "pc24hours", "pccrown", "pcdistrict",
        "pcdownloadworld", "pcfreunde", "peachseed", "perfectdownloads", "pickfiles", "playshot", "pluspro",
        "pocketwest", "popsoftlib", "popularshareware", "privacyfirewall", "programfiles", "programmersheaven",
        "programmigratis", "programurl", "publish-me", "qarchive", "qtdd", "qweas", "rbytes", "readerssoft",
        "rebitran", "recentsoft", "redsofts", "resourcedb", "retailerdeals", "reviewnow", "rsoftr", "runterladen",
        "screensaverfiles", "scriptfreebies", "securitysoftwarezone", "seek4software", "serverfiles", "setupgroup",
        "share32", "shareme", "shareseek", "shareup", "shareware-box", "shareware-list", "shareware-promotion",
        "shareware2have", "shareware32soft", "shareware4all", "sharewareabc", "sharewarebay",
        "sharewareconnection", "sharewaredownload", "sharewaredownloads", "sharewareexpo", "sharewarefiles",
        "sharewareguide", "sharewarehunter", "sharewarejunction", "sharewarelaboratory", "sharewarelinks",
        "sharewareplaza", "sharewareriver", "sharewareshuttle", "sharewareup", "sharewareviewer", "sharewareville",
        "sharewarewelt", "sharewareworld", "sietsell", "simpleshareware", "simtel", "sofation", "sofotex",
        "soft-all-ware", "soft-audio-ware", "soft-business-ware", "soft-db", "soft-directory", "soft-desktop-ware",
        "soft-free-ware", "soft-go", "soft-home-ware", "soft-internet-ware", "soft-multimedia-ware",
        "soft-programming-ware", "soft-share-ware", "soft-utility-ware", "soft-video-ware", "soft-web-ware",
        "soft14", "soft20", "soft2have", "soft2share", "soft3000", "soft32", "soft32best", "soft32download",
        "soft3k", "soft411", "soft4a", "soft82", "softahead", "softalizer", "softalternative", "softandco",
        "softarea51", "softarmy", "softaward", "softcommander", "softcrown", "softdepia", "softdll",
        "softdownloadz", "softf5", "softfiles", "softhall", "softholm", "softizer", "softjamboree", "softlandmark",
        "softlisting", "softlookup", "softlow", "softmaximum", "softmerge", "softodown", "softonic", "softpalace",
        "softows", "softpedia", "softpicks", "softpile", "softplatz", "softs", "softs1", "softs43", "softsia",
        "softsland", "softslist", "softspecialist", "softviewer", "software-db", "software-dod",
        "software-downloads4u", "software-dungeon", "software-list", "software-utilities", "software2have",
        "software4fun", "softwareabyss", "softwareawards", "softwarebusters", "softwarecheckout", "softwareDaemon",
        "softwaredc", "softwarefeast", "softwarehorizon", "softwareindex", "softwareinsearch", "softwarekb",
        "softwaremass", "softwaresizzle", "softwarespread", "softwaretreasurechest", "softwarevault",
        "softwarewin", "softxd", "soooooft", "sprintdownload", "spynabber", "stanleyhero", "stufware",
        "submitfile", "superdownloads", "superfolder", "superwebhunt", "surfpack", "swiftdownloads",
        "systemandsecurity", "tagtooga", "tastyfiles", "techpedia", "techwoods", "terragame", "thebestsoft",
        "thegeekfiles", "thenetsgreatest", "thepcfriends", "top-shareware", "topdownloads", "topmediatools",
        "topshareware", "totalshareware", "trialfiles", "trialsoft", "trialware", "trybuysoftware", "tryingbuying",
        "tsm-soft", "tucows", "tuxfiles", "twimbee", "twobrotherssoftware", "typicalfreeware", "typicalshareware",
        "tryprofit", "ultimaterepository", "uniondownload", "unitix", "upload", "usbspace", "uscomputer", "vadino",
        "versiontracker", "vistadownloadz", "vonna", "wap-shareware", "ware23", "webacclaim", "webhosting-files",
        "webhosting-for-free", "webnirman", "webscriptexpert", "webworld", "webzf", "westdownload", "willemssoft",
        "willingsoftware", "win2000archiv", "windfile", "windows-games", "windows-software", "winload", "winsite",
        "winsoftware", "worldssp", "xdownload", "xdownloadnow", "xtau", "yankeedownload", "zerospy", "zonshare",
        "zrsoftware",
};

// Expected szsuccess contents, grouped by value. Any row named in no group must have an empty
// field, because Found skips empty values and Expected lists only the names given here. The groups
// name 62 rows in total, which matches the size check in SuccessWordsAsStored.
const Grouped kSuccessWords[] = {
    {"Results",
     {
        "10000apps", "bestfreewaredownload", "bestsoftware4download", "catdownload", "download-max", "filefin",
        "shareware32soft", "soft20", "softwaremass", "softwarevault",
     }},
    {"OK",
     {
        "3d2f", "awdspot", "mysoftsearch", "padfm", "softviewer",
     }},
    {"Result",
     {
        "5awards", "5moons",
     }},
    {"Thank",
     {
        "allapp",
     }},
    {"the",
     {
        "allsharewareproducts", "download-soft", "upload.sharewarefiles.net",
     }},
    {"added",
     {
        "avsdownload", "dnka", "redsofts", "softwarefeast",
     }},
    {"submitted",
     {
        "canadiancontent",
     }},
    {"TOP",
     {
        "download25",
     }},
    {"confirm",
     {
        "download32",
     }},
    {"accepted",
     {
        "download5000",
     }},
    {"Success",
     {
        "filesland",
     }},
    {"indexed",
     {
        "filesweb",
     }},
    {"Licence",
     {
        "fivesign",
     }},
    {"results",
     {
        "free-downloads-planet",
     }},
    {"Free",
     {
        "freedownloadmanager",
     }},
    {"pad",
     {
        "freefunfiles",
     }},
    {"ist",
     {
        "freeware95",
     }},
    {"anmelden",
     {
        "freesharewelt",
     }},
    {"ok",
     {
        "freiesoft",
     }},
    {"Add",
     {
        "fungamesplaza",
     }},
    {"SEND",
     {
        "mycmd",
     }},
    {"sent",
     {
        "npware",
     }},
    {"Submit",
     {
        "padrepository", "soft4a",
     }},
    {"padring",
     {
        "padring",
     }},
    {"software",
     {
        "peachseed",
     }},
    {"submission",
     {
        "programurl",
     }},
    {"received",
     {
        "seek4software",
     }},
    {"PAD",
     {
        "sharewareup", "softholm",
     }},
    {"Fehler",
     {
        "sharewareworld",
     }},
    {"New",
     {
        "soft3k", "softjamboree",
     }},
    {"Home",
     {
        "softalternative",
     }},
    {"0",
     {
        "software-downloads4u", "software-dungeon", "softwaretreasurechest", "softwarewin",
     }},
    {"assessed",
     {
        "stanleyhero",
     }},
    {"shareware",
     {
        "vonna", "webnirman", "webworld",
     }},
    {"sich",
     {
        "win2000archiv",
     }},
};

// Expected szalready contents, grouped by value. The groups name 14 rows in total, matching the
// size check in AlreadyListedWordsAsStored. A row may appear both here and in kSuccessWords,
// because each table is compared against a different column.
const Grouped kAlreadyWords[] = {
    {"same",
     {
        "alphadownloads", "padbuilder",
     }},
    {"updated",
     {
        "cleansofts", "dailysofts", "datapicks", "redsofts", "stanleyhero",
     }},
    {"located",
     {
        "downloadtopc",
     }},
    {"padring",
     {
        "padring",
     }},
    {"update",
     {
        "soft3k",
     }},
    {"updating",
     {
        "softsia", "softviewer", "softwarecheckout",
     }},
    {"already",
     {
        "thepcfriends",
     }},
};

// Expected szfieldmap contents, grouped by value. Each value is a run of pairs shaped like a field
// name between an ampersand and a semicolon, followed by a token. FieldMapsByteForByte compares
// them exactly, so every character must match the stored text, including case and whatever ends
// the string. The escaped bytes are split into two literals so that the following letter is not
// read as part of the hex escape.
const Grouped kFieldMaps[] = {
    {"&name;USER;&url_site;WEBSITE",
     {
        "123downloads.net", "1st-download",
     }},
    {"&Fname;CONTACTNAME;",
     {
        "2archive",
     }},
    {"&Fname;CONTACTNAME;&Contact_Name;CONTACTNAME;&Address_1;ADDRESS;&Company_WebSite_URL;WEBSITE;",
     {
        "2haveit",
     }},
    {"&home_page;WEBSITE;",
     {
        "4pcsoft",
     }},
    {"&cxn;TITLE;&cxv;VERSION;&affproductid;REGNOW;&size;SIZE;&body;DESCRIPTION;&file1;DOWNLOAD;&file2;SECONDARY;&filexml;PAD;&pwd;PRICE;&lu;PRODUCTPAGE;&ln;EMAIL;&user;CONTACTNAME;",
     {
        "5psoft",
     }},
    {"&realname;CONTACTNAME;",
     {
        "5star-shareware",
     }},
    {"&form_input_registration_first;FIRSTNAME;&form_input_registration_last;LASTNAME;&form_input_registration_cust1;COMPANY;&form_input_registration_cust2;TELEPHONE;&form_input_registration_cust3;FAX;",
     {
        "5starfiles",
     }},
    {"&name;CONTACTNAME;&url;WEBSITE;",
     {
        "aaafreebies",
     }},
    {"&Limitaciones;PRICE;&URL;DOWNLOAD;&Titulo;TITLE;&Versi\xC3\xB3" "n;VERSION;&Descripcion;DESCRIPTION;&Autor;COMPANY;&Volumen;SIZE;&URL_web;WEBSITE;&URL_manual;DOWNLOAD;",
     {
        "abcdatos",
     }},
    {"&submit[home_page];WEBISTE;&submit[address];ADDRESS;",
     {
        "advertiserstools",
     }},
    {"&name;USER;",
     {
        "addmine",
     }},
    {"&submitter_name;CONTACTNAME;&developer;COMPANY;&filename;TITLE;&mirror1;DOWNLOAD;&mirror2;SECONDARY;",
     {
        "afreecodec",
     }},
    {"&url;PAD;",
     {
        "alltopsoft", "filechase",
     }},
    {"&rnpid;REGNOW;",
     {
        "alphadownloads",
     }},
    {"&URL;PAD;",
     {
        "askfiles", "c-download", "download.filesplanet.net", "exefiles", "fileterra", "freeware-base",
        "freeware95", "freewareearth", "game-remakes", "gonnasoft", "mp3starfish", "softows",
     }},
    {"&T1;PAD;",
     {
        "asharejunqtion",
     }},
    {"&form_input_registration_first;FIRSTNAME;&form_input_registration_last;LASTNAME;&form_input_registration_cust1;COMPANY;&form_input_registration_cust2;TELE;",
     {
        "audio-video-tools",
     }},
    {"&BlueChillies ID;USER;",
     {
        "bluechillies",
     }},
    {"&did;USER;",
     {
        "bumpersoft",
     }},
    {"&URL;DOWNLOAD;&META_DESCRIPTION;DESCRIPTION;&OWNER_NAME;NAME;",
     {
        "canistotasoftware",
     }},
    {"&name;USER;&subject;PAD;",
     {
        "coolcomputing",
     }},
    {"&txtlogin;USER;",
     {
        "download2me", "freeware-downloads",
     }},
    {"&dev_id;USER;",
     {
        "download3000",
     }},
    {"&login;USER;",
     {
        "downloadsarea",
     }},
    {"&txtLogin;EMAIL;",
     {
        "fileoasis",
     }},
    {"&path;PAD;",
     {
        "fileplaza",
     }},
    {"&description2;DESCRIPTION;&description1;DESCRIPTION;&author;COMPANY;",
     {
        "freedownloadscenter",
     }},
    {"&message_box;PAD;",
     {
        "freedownloadsplace",
     }},
    {"&author;COMPANY;&name;TITLE",
     {
        "freefunfiles",
     }},
    {"&FILE;PAD;",
     {
        "freewarelive", "win2000archiv",
     }},
    {"&publisher_url;WEBSITE;&file_url;DOWNLOAD;&author_name;USER;",
     {
        "hot-shareware",
     }},
    {"&logonid;USER;",
     {
        "hotwinfiles",
     }},
    {"&pwd;PASSWORD;",
     {
        "in",
     }},
    {"&product_name;TITLE;&contact_name;USER;&home_page;WEBSITE",
     {
        "isofthouse",
     }},
    {"&TXT_SOFTWARE_URL;DOWNLOAD;",
     {
        "itilfoundations",
     }},
    {"&Name;TITLE;",
     {
        "jumbo",
     }},
    {"&purl;PAD;",
     {
        "lightsparkle",
     }},
    {"&module_catalog_form_submit_software_pad#1#captcha;NONO;",
     {
        "linkshareware",
     }},
    {"&file;PAD;",
     {
        "maxddl",
     }},
    {"&NAME;COMPANY;&URL;PAD",
     {
        "padbuilder",
     }},
    {"&Titel;TITLE;&URL;WEBSITE;&Beschreibung;DESCRIPTION;&DLUrl;DOWNLOAD;&Name;USER;",
     {
        "runterladen",
     }},
    {"&contactname;USER;&homeurl;WEBSITE;&directurl;DOWNLOAD;",
     {
        "serverfiles",
     }},
    {"&name;USER;&pwd;PASSWORD;",
     {
        "shareseek",
     }},
    {"&URL;WEBSITE;&DESCRIPTION;KEYWORD;",
     {
        "sharewarelinks",
     }},
    {"&login;USER;&pword;PASSWORD",
     {
        "sharewareriver",
     }},
    {"&notes;PAD",
     {
        "soft-all-ware", "soft-audio-ware", "soft-business-ware", "soft-desktop-ware", "soft-free-ware",
        "soft-home-ware", "soft-internet-ware", "soft-multimedia-ware", "soft-programming-ware", "soft-share-ware",
        "soft-utility-ware", "soft-video-ware", "soft-web-ware",
     }},
    {"&NOTES;PAD;",
     {
        "softlow", "vadino",
     }},
    {"&sbmswfield1;TITLE;&sbmswfield4;WEBSITE;&sbmswfield5;EMAIL;&sbmswfield6;PAD;",
     {
        "softspecialist",
     }},
    {"&ImageVerPad;NOUSE;",
     {
        "softwarecheckout",
     }},
    {"&content;DESCRIPTION;&postername;USER;author;TITLE;",
     {
        "softwarewin",
     }},
    {"&in_nu;EMAIL;&in_pw;PASSWORD",
     {
        "softxd",
     }},
    {"&posName;WEBSITE;&posText;PAD",
     {
        "twimbee",
     }},
    {"&P2;PAD",
     {
        "ware23",
     }},
};

// Every row whose column holds a value, with that value, from a table of values and the rows holding each.
std::map<std::string, std::string> Expected(const Grouped* begin, const Grouped* end)
{
    // Later groups overwrite earlier ones, so a name listed under two values would keep only the
    // last one. Each name should therefore appear once per table. For example, the group "OK"
    // containing "3d2f" yields expected["3d2f"] = "OK".
    std::map<std::string, std::string> expected;
    for (const Grouped* g = begin; g != end; ++g) {
        for (const char* name : g->names)
            expected[name] = g->value;
    }
    return expected;
}

// Takes a pointer to an array member of PADSITE, so one function serves every char column. N is
// deduced from that member's width, which lets Text bound each read. Rows whose column is empty
// are left out, mirroring Expected, which lists only non-empty values. The map is keyed by name,
// so duplicate names would collapse into one entry.
template <size_t N>
std::map<std::string, std::string> Found(char (PADSITE::*column)[N])
{
    std::map<std::string, std::string> found;
    for (const PADSITE* row : Sites()) {
        const std::string value = Text(row->*column);
        if (!value.empty())
            found[Text(row->szname)] = value;
    }
    return found;
}

}  // namespace

// Checks that the rows appear in a fixed sequence: 587 named rows in kNamedRows order, with nine
// host-named rows at fixed positions. Host rows do not consume an entry of kNamedRows.
TEST(PadSites, NamedRowsInOrderWithHostRowsInTheirPlaces)
{
    const std::vector<const PADSITE*> rows = Sites();
    // Both sizes are asserted rather than expected, because the position checks below only make
    // sense when the counts are right: 587 named rows plus 9 host rows gives 596.
    ASSERT_EQ(rows.size(), 596u);
    ASSERT_EQ(std::size(kNamedRows), 587u);

    // Keys are 1-based row positions. Positions 1 to 3 take the first three named rows, position 4
    // is a host row, and position 5 takes the fourth named row.
    const std::map<size_t, std::string> hostRows = {
        {4, "123downloads.net"},         {54, "astrasoft-downloads.com"},   {119, "download-software.net"},
        {122, "download.filesplanet.net"}, {123, "download.softlinks.org"}, {124, "download.winfiles.net"},
        {286, "ifreesoft.net"},           {548, "tryandbuy-software.com"},  {563, "upload.sharewarefiles.net"},
    };
    // next is the index of the next unused entry in kNamedRows. It advances only on rows that are
    // not host rows.
    size_t next = 0;
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = Text(rows[i]->szname);
        names.insert(name);
        const auto host = hostRows.find(i + 1);
        if (host != hostRows.end()) {
            EXPECT_EQ(name, host->second) << "row " << i + 1;
            EXPECT_NE(name.find('.'), std::string::npos) << name;
        } else {
            // This guard stops indexing past kNamedRows when the table holds more non-host rows
            // than the list.
            ASSERT_LT(next, std::size(kNamedRows));
            EXPECT_EQ(name, kNamedRows[next]) << "row " << i + 1;
            ++next;
        }
    }
    // Every named row must have been consumed. This catches rows missing from the table, which the
    // per-row checks alone would not report.
    EXPECT_EQ(next, std::size(kNamedRows));
    // A duplicate name would collapse in the set, leaving it smaller than the row count.
    EXPECT_EQ(names.size(), rows.size()) << "names are the keys of saved states: each is unique";
}

TEST(PadSites, EndRowAndRunTimeFieldsAreEmpty)
{
    // Index 596 is the terminator, because the 596 data rows occupy indices 0 to 595.
    const PADSITE& end = g_builtinPadSites[596];
    EXPECT_EQ(end.szname[0], '\0');
    EXPECT_EQ(end.szurl[0], '\0');
    // These fields must start empty or zero in every built-in row. Each failure is tagged with the
    // row name so it can be located.
    for (const PADSITE* row : Sites()) {
        const std::string name = Text(row->szname);
        EXPECT_EQ(row->szstate[0], '\0') << name;
        EXPECT_EQ(row->szerrormsg[0], '\0') << name;
        EXPECT_EQ(row->hnotify, 0u) << name;
        EXPECT_EQ(row->reserved1, 0) << name;
        EXPECT_EQ(row->reserved2, 0) << name;
    }
}

// Rank counts for ranks 0 to 8 sum to 596, as do the method counts (354 + 232 + 10). Whole maps
// are compared, so a rank or method value outside the expected keys adds an entry and fails the
// test.
TEST(PadSites, RankAndMethodCounts)
{
    const std::map<int, int> expectedRanks = {{0, 52}, {1, 26}, {2, 65}, {3, 126}, {4, 174},
                                              {5, 105}, {6, 36}, {7, 9},  {8, 3}};
    const std::map<int, int> expectedMethods = {{PADSITE_MANUAL, 354}, {PADSITE_AUTO, 232}, {PADSITE_TWOSTEP, 10}};
    std::map<int, int> ranks, methods;
    for (const PADSITE* row : Sites()) {
        ++ranks[row->rank];
        ++methods[row->nmethod];
    }
    EXPECT_EQ(ranks, expectedRanks);
    EXPECT_EQ(methods, expectedMethods);

    // Of the host-named rows three are submitted automatically.
    int hostAuto = 0, hostRows = 0;
    // A row is treated as host-named when its name contains a dot. The count of 9 therefore also
    // fails if any named row gains a dot.
    for (const PADSITE* row : Sites()) {
        if (Text(row->szname).find('.') == std::string::npos)
            continue;
        ++hostRows;
        hostAuto += row->nmethod == PADSITE_AUTO ? 1 : 0;
        // Host-named rows may be manual or automatic, but never two-step.
        EXPECT_NE(row->nmethod, PADSITE_TWOSTEP);
    }
    EXPECT_EQ(hostRows, 9);
    EXPECT_EQ(hostAuto, 3);
}

// szstep2 holds either the identifier of a control pressed in a later step, or, for four manual
// rows, an image address on the site's own host. The cases below list every row whose szstep2 is
// non-empty. They include all ten two-step rows counted in RankAndMethodCounts.
TEST(PadSites, ControlsPressedWithTheirMethods)
{
    struct Case {
        const char* name;
        int method;
        const char* step2;  // nullptr: an image address on the site's own host
    };
    // Blanks are part of the identifiers.
    const Case cases[] = {
        {"5cup", PADSITE_MANUAL, "S u b m i t"},
        {"5moons", PADSITE_AUTO, "Submit PAD File"},
        {"ab-archive", PADSITE_TWOSTEP, "Send"},
        {"allandbest", PADSITE_TWOSTEP, "Submit"},
        {"best-software", PADSITE_TWOSTEP, "Submit PAD File"},
        {"coolcomputing", PADSITE_TWOSTEP, "Send Now"},
        {"download5000", PADSITE_MANUAL, "template$m_AddButton"},
        {"downloads2", PADSITE_MANUAL, "PAD File Submit"},
        {"filefin", PADSITE_AUTO, "psubmit"},
        {"mysoftreview", PADSITE_TWOSTEP, "submit"},
        {"padring", PADSITE_TWOSTEP, "Submit"},
        {"programurl", PADSITE_TWOSTEP, "Submit"},
        {"sharewareconnection", PADSITE_TWOSTEP, "Submit"},
        {"software-db", PADSITE_TWOSTEP, "submit"},
        {"thepcfriends", PADSITE_TWOSTEP, "Submit"},
        {"recentsoft", PADSITE_MANUAL, "btn_submit"},
        {"redsofts", PADSITE_MANUAL, "submit_pad"},
        {"fileplaza", PADSITE_MANUAL, nullptr},
        {"mymusictools", PADSITE_MANUAL, nullptr},
        {"softarea51", PADSITE_MANUAL, nullptr},
        {"softpile", PADSITE_MANUAL, nullptr},
    };
    std::set<std::string> expectedNames;
    for (const Case& c : cases) {
        expectedNames.insert(c.name);
        const PADSITE* row = FindSite(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->nmethod, c.method) << c.name;
        const std::string step2 = Text(row->szstep2);
        // When an identifier is given, it must match exactly, blanks included, and the image
        // checks are skipped.
        if (c.step2) {
            EXPECT_EQ(step2, c.step2) << c.name;
            continue;
        }
        EXPECT_TRUE(step2.starts_with("http://www." + std::string(c.name) + ".")) << step2;
        EXPECT_TRUE(step2.ends_with(".gif") || step2.ends_with(".png")) << step2;
    }
    // Rows with a non-empty szstep2 must be exactly the listed cases. Giving a new row a step2
    // value therefore requires adding it here.
    std::set<std::string> found;
    for (const PADSITE* row : Sites()) {
        if (row->szstep2[0] != '\0')
            found.insert(Text(row->szname));
        // Every two-step row must carry a step2 value, whether or not it is listed among the
        // cases.
        if (row->nmethod == PADSITE_TWOSTEP) {
            EXPECT_NE(row->szstep2[0], '\0') << Text(row->szname);
        }
    }
    EXPECT_EQ(found, expectedNames);
}

TEST(PadSites, SuccessWordsAsStored)
{
    // Equality checks both which rows have a success word and what the word is. The size check
    // pins the total at 62, in step with the grouped table.
    EXPECT_EQ(Found(&PADSITE::szsuccess), Expected(std::begin(kSuccessWords), std::end(kSuccessWords)));
    EXPECT_EQ(Found(&PADSITE::szsuccess).size(), 62u);
}

TEST(PadSites, AlreadyListedWordsAsStored)
{
    // Compares the same way as the success words, on the szalready column, with a total of 14
    // rows.
    EXPECT_EQ(Found(&PADSITE::szalready), Expected(std::begin(kAlreadyWords), std::end(kAlreadyWords)));
    EXPECT_EQ(Found(&PADSITE::szalready).size(), 14u);
}

TEST(PadSites, FieldMapsByteForByte)
{
    // After the text comparison, the bytes after the text are checked as well. Text stops at the
    // first NUL, so non-zero bytes left after that NUL would otherwise go unseen.
    const std::map<std::string, std::string> expected = Expected(std::begin(kFieldMaps), std::end(kFieldMaps));
    EXPECT_EQ(Found(&PADSITE::szfieldmap), expected);
    for (const auto& [name, map] : expected) {
        // Each name in the expected map must exist as a row, so the padding loop never
        // dereferences a null pointer.
        const PADSITE* row = FindSite(name);
        ASSERT_NE(row, nullptr) << name;
        // The padding after the text is all NUL.
        for (size_t i = map.size(); i < sizeof row->szfieldmap; ++i)
            ASSERT_EQ(row->szfieldmap[i], '\0') << name << " byte " << i;
    }
    // The accented letter is one character in UTF-8; every text of the table is valid UTF-8.
    EXPECT_NE(Text(FindSite("abcdatos")->szfieldmap).find("&Versi\xC3\xB3n;VERSION;"), std::string::npos);
    // Runs the IsValidUtf8 check from TextUtil on all six text columns of every row. A failure
    // reports the row name rather than the offending text.
    for (const PADSITE* row : Sites()) {
        for (const std::string& text : {Text(row->szname), Text(row->szurl), Text(row->szstep2), Text(row->szsuccess),
                                        Text(row->szalready), Text(row->szfieldmap)})
            EXPECT_TRUE(IsValidUtf8(text)) << Text(row->szname);
    }
}

TEST(PadSites, EveryAddressIsTheSitesOwn)
{
    for (const PADSITE* row : Sites()) {
        const std::string name = Text(row->szname);
        const std::string url = Text(row->szurl);
        // This is asserted, not expected: the host extraction below relies on the scheme being
        // present.
        ASSERT_TRUE(url.starts_with("http://") || url.starts_with("https://")) << url;
        // Because the scheme was asserted, the first "//" is the one after it. The host runs from
        // there to the next slash, so an address with no path after the host is rejected.
        const size_t hostStart = url.find("//") + 2;
        const size_t hostEnd = url.find('/', hostStart);
        ASSERT_NE(hostEnd, std::string::npos) << url;
        std::string host = url.substr(hostStart, hostEnd - hostStart);
        if (host.starts_with("www."))
            host.erase(0, 4);
        // No address passes through another server: no query hands the page on.
        EXPECT_EQ(url.find('?'), std::string::npos) << url;
        if (name.find('.') != std::string::npos) {
            EXPECT_EQ(host, name) << url;
        } else {
            // Named rows are lowercased before the prefix check because at least one name has a
            // capital letter. A name "Abc" must have a host starting with "abc.".
            std::string lower = name;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(host.starts_with(lower + ".")) << name << " " << url;
        }
    }
}

// Reads g_padCategories up to its first empty entry and checks the count, a few texts at fixed
// positions, and how many texts each group holds. The texts are compared literally, including
// their spacing.
TEST(PadCategories, OrderAndTextsAsStored)
{
    std::vector<std::string> categories;
    for (size_t i = 0; g_padCategories[i][0] != '\0'; ++i)
        categories.emplace_back(g_padCategories[i]);
    // Asserted, so the fixed-index checks below never read past the collected texts.
    ASSERT_EQ(categories.size(), 169u);
    EXPECT_EQ(categories.front(), "Browser Tools / Bookmark Managers");
    EXPECT_EQ(categories[28], "Security-Privacy / Adware & Spyware Removal");
    EXPECT_EQ(categories[127], "System Utilities /  Application Launchers");
    EXPECT_EQ(categories[160], "Businness / Word Processing");
    EXPECT_EQ(categories.back(), "Misc Categories / Web Site Monitoring");

    std::map<std::string, int> groups;
    for (const std::string& text : categories) {
        // The group is everything before the first " / ". For example, "System Utilities /
        // Application Launchers" gives the group "System Utilities", even though its second half
        // starts with two blanks.
        const size_t slash = text.find(" / ");
        ASSERT_NE(slash, std::string::npos) << text;
        ++groups[text.substr(0, slash)];
        // The text must be strictly shorter than kPadCategoryWidth, which leaves room for a
        // terminating NUL within the width.
        EXPECT_LT(text.size(), kPadCategoryWidth) << text;
    }
    // The group counts sum to 169, the total asserted above. A text placed under a new or
    // misspelled group adds a key and fails the whole-map comparison.
    const std::map<std::string, int> expectedGroups = {
        {"Browser Tools", 6},     {"Communication", 7},   {"Dial-up Tools", 1},   {"Download Tools", 5},
        {"E-Mail Tools", 9},      {"Security-Privacy", 13}, {"Graphics and Photo", 13}, {"Multimedia", 22},
        {"Search Tools", 3},      {"Server Tools", 6},    {"Networking", 18},     {"Web Authoring", 21},
        {"Database Tools", 3},    {"System Utilities", 26}, {"Businness", 8},      {"Misc Categories", 8},
    };
    EXPECT_EQ(groups, expectedGroups);
}
