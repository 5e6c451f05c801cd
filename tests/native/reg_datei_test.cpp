// What `reg export` writes, read as text: the UTF-16 of the file, and its keys and string values,
// from files that Wine's real reg.exe wrote and one in Windows' own form.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reg_datei.h"
#include "text.h"
#include "../shared/reg_export.h"

namespace quendrel {

inline bool operator==(const RegWert& a, const RegWert& b) {
    return a.schluessel == b.schluessel && a.name == b.name && a.daten == b.daten;
}

inline std::ostream& operator<<(std::ostream& aus, const RegWert& w) {
    return aus << "[" << w.schluessel << "] \"" << w.name << "\"=\"" << w.daten << "\"";
}

namespace {

// Lines as the tests write them, with the CR LF that reg ends each one with.
std::string crlf(std::string_view zeilen) {
    std::string aus;
    for (const char c : zeilen) {
        if (c == '\n') aus += '\r';
        aus += c;
    }
    return aus;
}

constexpr const char* kHttps =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https";

std::string unter(const std::string& teil) { return std::string(kHttps) + "\\" + teil; }

TEST(RegDatei, LiestDieZeichenkettenwerte) {
    struct Fall {
        const char* name;
        std::string text;
        std::vector<RegWert> erwartet;
    };
    const std::string https = kHttps;
    const Fall faelle[] = {
        // Written by Wine 8's reg.exe: `reg export` of the https key with both choices, a ProgId
        // with quotes and a backslash, and values of other types, hex wrapped.
        {"Wine: die https-Wahl",
         crlf(
             "Windows Registry Editor Version 5.00\n"
             "\n"
             "[" +
             https +
             "]\n"
             "\n"
             "[" +
             https +
             "\\Leer]\n"
             "@=\"\"\n"
             "\n"
             "[" +
             https +
             "\\UserChoice]\n"
             "\"Expand\"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,\\\n"
             "  00,65,00,73,00,25,00,5c,00,61,00,20,00,76,00,65,00,72,00,79,00,20,00,6c,00,\\\n"
             "  6f,00,6e,00,67,00,20,00,70,00,61,00,74,00,68,00,20,00,74,00,68,00,61,00,74,\\\n"
             "  00,20,00,67,00,6f,00,65,00,73,00,20,00,6f,00,6e,00,20,00,61,00,6e,00,64,00,\\\n"
             "  20,00,6f,00,6e,00,20,00,61,00,6e,00,64,00,20,00,6f,00,6e,00,5c,00,63,00,68,\\\n"
             "  00,72,00,6f,00,6d,00,65,00,2e,00,65,00,78,00,65,00,00,00\n"
             "\"Hash\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,\\\n"
             "  66,77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,\\\n"
             "  ff\n"
             "\"ProgId\"=\"ChromeHTML\"\n"
             "\"Zahl\"=dword:00000005\n"
             "\n"
             "[" +
             https +
             "\\UserChoiceLatest]\n"
             "\n"
             "[" +
             https +
             "\\UserChoiceLatest\\ProgId]\n"
             "\"ProgId\"=\"Łukasz Дмитрий 日本 \\\"q\\\" \\\\x\"\n"
             "\n"),
         {{unter("Leer"), "", ""},
          {unter("UserChoice"), "ProgId", "ChromeHTML"},
          {unter("UserChoiceLatest\\ProgId"), "ProgId", "Łukasz Дмитрий 日本 \"q\" \\x"}}},
        {"Wine: ein Öffnen-Befehl",
         crlf(
             "Windows Registry Editor Version 5.00\n"
             "\n"
             "[HKEY_CLASSES_ROOT\\QTest\\shell\\open\\command]\n"
             "@=\"\\\"C:\\\\users\\\\Łukasz Дмитрий 日本\\\\chrome.exe\\\" --single-argument %1\"\n"
             "\n"),
         {{"HKEY_CLASSES_ROOT\\QTest\\shell\\open\\command", "",
           "\"C:\\users\\Łukasz Дмитрий 日本\\chrome.exe\" --single-argument %1"}}},
        // Wine writes a line feed inside a value as \n; a tab stays as it is.
        {"Wine: Zeilenumbruch, Name mit Escapes, Mehrfachtext",
         crlf("Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\QTest2]\n"
              "\"Multi\"=hex(7):65,00,69,00,6e,00,73,00,00,00,7a,00,77,00,65,00,69,00,00,00,00,\\\n"
              "  00\n"
              "\"Na\\\"me\\\\x\"=\"w\"\n"
              "\"Zeilen\"=\"a\\nb\tc\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\QTest2\\Unter]\n"
              "@=\"\"\n"
              "\n"),
         {{"HKEY_CURRENT_USER\\Software\\QTest2", "Na\"me\\x", "w"},
          {"HKEY_CURRENT_USER\\Software\\QTest2", "Zeilen", "a\nb\tc"},
          {"HKEY_CURRENT_USER\\Software\\QTest2\\Unter", "", ""}}},
        // In Windows' own form: a class whose open command is stored as REG_EXPAND_SZ, which
        // gives no string, beside a string value after its wrapped lines.
        {"Windows: hex(2) über mehrere Zeilen",
         crlf(
             "Windows Registry Editor Version 5.00\n"
             "\n"
             "[HKEY_CLASSES_ROOT\\ChromeHTML\\shell\\open\\command]\n"
             "@=hex(2):22,00,25,00,4c,00,4f,00,43,00,41,00,4c,00,41,00,50,00,50,00,44,00,41,\\\n"
             "  00,54,00,41,00,25,00,5c,00,47,00,6f,00,6f,00,67,00,6c,00,65,00,5c,00,43,00,\\\n"
             "  68,00,72,00,6f,00,6d,00,65,00,5c,00,41,00,70,00,70,00,6c,00,69,00,63,00,61,\\\n"
             "  00,74,00,69,00,6f,00,6e,00,5c,00,63,00,68,00,72,00,6f,00,6d,00,65,00,2e,00,\\\n"
             "  65,00,78,00,65,00,22,00,20,00,2d,00,2d,00,73,00,69,00,6e,00,67,00,6c,00,65,\\\n"
             "  00,2d,00,61,00,72,00,67,00,75,00,6d,00,65,00,6e,00,74,00,20,00,25,00,31,00,\\\n"
             "  00,00\n"
             "\"DelegateExecute\"=\"{4B5F1C2E-95AE-4F7A-8B4A-1C4B4D6A1E11}\"\n"
             "\n"
             "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice]\n"
             "\"Hash\"=\"x1ZbJ8mQdq4=\"\n"
             "\"ProgId\"=\"MSEdgeHTM\"\n"
             "\n"),
         {{"HKEY_CLASSES_ROOT\\ChromeHTML\\shell\\open\\command", "DelegateExecute",
           "{4B5F1C2E-95AE-4F7A-8B4A-1C4B4D6A1E11}"},
          {unter("UserChoice"), "Hash", "x1ZbJ8mQdq4="},
          {unter("UserChoice"), "ProgId", "MSEdgeHTM"}}},
        // A line that goes on after a trailing backslash is data, whatever it looks like.
        {"Fortsetzung, die wie ein Wert aussieht",
         crlf("[HKEY_CURRENT_USER\\X]\n"
              "\"Bin\"=hex:00,\\\n"
              "\"ProgId\"=\"falsch\"\n"
              "\"ProgId\"=\"richtig\"\n"),
         {{"HKEY_CURRENT_USER\\X", "ProgId", "richtig"}}},
        {"letzte Zeile mit Rückstrich", crlf("[HKEY_CURRENT_USER\\X]\n\"Bin\"=hex:00,\\"), {}},
        {"Schlüssel ohne Werte",
         crlf("Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Leer]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Voll]\n"
              "\"a\"=\"b\"\n"),
         {{"HKEY_CURRENT_USER\\Voll", "a", "b"}}},
        {"nur der Kopf", crlf("Windows Registry Editor Version 5.00\n\n"), {}},
        {"leer", "", {}},
        {"Werte vor jedem Schlüssel zählen nicht",
         crlf("\"a\"=\"b\"\n[HKEY_CURRENT_USER\\X]\n"),
         {}},
        {"Escapes",
         crlf("[HKEY_CURRENT_USER\\X]\n"
              "\"a\"=\"\\\\\\\\server\\\\share\"\n"
              "\"b\"=\"sag \\\"hallo\\\"\"\n"
              "\"c\"=\"endet auf \\\\\"\n"
              "\"d\"=\"\\r\\0\"\n"
              "\"e\"=\"\\q bleibt\"\n"
              "\"f\"=\"\"\n"),
         {{"HKEY_CURRENT_USER\\X", "a", "\\\\server\\share"},
          {"HKEY_CURRENT_USER\\X", "b", "sag \"hallo\""},
          {"HKEY_CURRENT_USER\\X", "c", "endet auf \\"},
          {"HKEY_CURRENT_USER\\X", "d", std::string("\r\0", 2)},
          {"HKEY_CURRENT_USER\\X", "e", "\\q bleibt"},
          {"HKEY_CURRENT_USER\\X", "f", ""}}},
        // Lines reg would never write give nothing, and the lines after them are read as ever.
        {"Kaputtes übergangen",
         crlf("[HKEY_CURRENT_USER\\X]\n"
              "\"offen\"=\"ohne Ende\n"
              "\"danach\"=\"x\" y\n"
              "\"ohne Gleich\" \"x\"\n"
              "\"ohne Ende\n"
              "@\"x\"\n"
              "  \"eingerückt\"=\"x\"\n"
              "[HKEY_CURRENT_USER\\Y\n"
              "\"gut\"=\"ja\"\n"),
         {{"HKEY_CURRENT_USER\\X", "gut", "ja"}}},
        {"nur LF",
         "[HKEY_CURRENT_USER\\X]\n\"a\"=\"b\"\n@=\"c\"",
         {{"HKEY_CURRENT_USER\\X", "a", "b"}, {"HKEY_CURRENT_USER\\X", "", "c"}}},
        {"Klammer im Schlüsselnamen",
         crlf("[HKEY_CURRENT_USER\\a]b]\n@=\"x\"\n"),
         {{"HKEY_CURRENT_USER\\a]b", "", "x"}}},
    };
    for (const auto& f : faelle) EXPECT_EQ(regDateiLesen(f.text), f.erwartet) << f.name;
}

TEST(RegDatei, ZeichenketteNachSchluesselUndName) {
    const std::vector<RegWert> werte = {
        {"HKEY_CLASSES_ROOT\\ŁukaszHTML\\shell\\open\\command", "", "erster"},
        {"HKEY_CLASSES_ROOT\\ŁukaszHTML\\shell\\open\\command", "", "zweiter"},
        {unter("UserChoice"), "ProgId", "ChromeHTML"},
        {unter("UserChoice"), "Hash", "h"},
    };
    struct Fall {
        std::string schluessel;
        std::string name;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {unter("UserChoice"), "ProgId", "ChromeHTML"},
        // The registry compares names without regard to case, beyond ASCII too.
        {text::klein(unter("UserChoice")), "PROGID", "ChromeHTML"},
        {"hkey_classes_root\\łukaszhtml\\SHELL\\open\\command", "", "erster"},
        {unter("UserChoice"), "", ""},
        {unter("UserChoiceLatest"), "ProgId", ""},
        {kHttps, "ProgId", ""},
        {"", "", ""},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(regZeichenkette(werte, f.schluessel, f.name), f.erwartet)
            << f.schluessel << " " << f.name;
}

TEST(RegDatei, Utf16MitByteFolgeMarke) {
    struct Fall {
        const char* name;
        std::string bytes;
        std::optional<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"ASCII",
         std::string("\xff\xfe"
                     "a\0[\0\r\0\n\0",
                     10),
         "a[\r\n"},
        {"Umlaut und Kyrillisch", std::string("\xff\xfe\xfc\0\x14\x04", 6), "üД"},
        {"Paar von Surrogaten", std::string("\xff\xfe\x3d\xd8\x00\xde", 6), "😀"},
        {"einzelnes Surrogat",
         std::string("\xff\xfe\x3d\xd8"
                     "a\0",
                     6),
         "\xef\xbf\xbd"
         "a"},
        {"Null bleibt",
         std::string("\xff\xfe"
                     "a\0\0\0",
                     6),
         std::string("a\0", 2)},
        {"nur die Marke", "\xff\xfe", ""},
        {"ohne Marke", std::string("a\0", 2), std::nullopt},
        {"big endian", std::string("\xfe\xff\0a", 4), std::nullopt},
        {"ein Byte zu viel",
         std::string("\xff\xfe"
                     "a\0b",
                     5),
         std::nullopt},
        {"leer", "", std::nullopt},
    };
    for (const auto& f : faelle) EXPECT_EQ(ausUtf16Datei(f.bytes), f.erwartet) << f.name;
}

// Every character of the registry comes through, the ones beyond the BMP too.
TEST(RegDatei, Utf16HinUndZurueck) {
    const std::string text = "@=\"C:\\\\Users\\\\Łukasz Дмитрий 日本 😀\\\\chrome.exe\"\r\n";
    EXPECT_EQ(ausUtf16Datei(alsExportDatei(text)), text);
}

}  // namespace
}  // namespace quendrel
