// The message box, as a user would see it: a helper thread finds the box, reads it and presses OK.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hilfe.h"

namespace quendrel::test {
namespace {

struct GeseheneBox {
    bool gefunden = false;
    std::wstring titel;
    std::wstring text;
    bool ok = false;
    bool abbrechen = false;
};

std::wstring fensterText(HWND fenster, int id) {
    wchar_t puffer[4096] = {};
    if (id < 0) {
        GetWindowTextW(fenster, puffer, 4096);
    } else {
        GetDlgItemTextW(fenster, id, puffer, 4096);
    }
    return puffer;
}

// Shows the box and, from another thread, reads the first dialog of this process that appears.
GeseheneBox zeigenUndLesen(const std::string& text, const std::string& titel) {
    GeseheneBox gesehen;
    std::atomic<bool> fertig{false};
    std::thread leser([&] {
        for (int i = 0; i < 400 && !fertig; ++i) {
            HWND box = nullptr;
            while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
                DWORD prozess = 0;
                GetWindowThreadProcessId(box, &prozess);
                if (prozess == GetCurrentProcessId() && IsWindowVisible(box)) break;
            }
            if (box) {
                gesehen.gefunden = true;
                gesehen.titel = fensterText(box, -1);
                gesehen.text = fensterText(box, 0xFFFF);
                gesehen.ok = GetDlgItem(box, IDOK) != nullptr;
                gesehen.abbrechen = GetDlgItem(box, IDCANCEL) != nullptr &&
                                    IsWindowVisible(GetDlgItem(box, IDCANCEL));
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(25);
        }
    });
    WindowsSystem().nachrichtZeigen(text, titel, 0x40);
    fertig = true;
    leser.join();
    return gesehen;
}

TEST(Nachricht, ZeigtTextUndTitelMitEinemKnopf) {
    GeseheneBox box = zeigenUndLesen("Erste Zeile\nzweite: äöü €", "Quendrel");
    ASSERT_TRUE(box.gefunden);
    EXPECT_EQ(box.titel, L"Quendrel");
    EXPECT_EQ(box.text, L"Erste Zeile\nzweite: äöü €");
    EXPECT_TRUE(box.ok);
    EXPECT_FALSE(box.abbrechen);
}

TEST(Nachricht, TextMitNullzeichenBleibtLeer) {
    GeseheneBox box = zeigenUndLesen(std::string("vor\0nach", 8), "Quendrel");
    ASSERT_TRUE(box.gefunden);
    EXPECT_EQ(box.titel, L"Quendrel");
    EXPECT_EQ(box.text, L"");
}

}  // namespace
}  // namespace quendrel::test
