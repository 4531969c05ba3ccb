// The executable's resources, read back from this test program, which links the same object.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/text/unicode.h"

namespace {

// FindResourceExW is asked for one exact language, so a test has to name the one its resource was
// stored under: neutral for the icons, this one for the manifest and the version record.
constexpr WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033
constexpr WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// Returns a view straight into the running executable's mapped image, so nothing is copied or
// freed. A missing resource gives an empty view, which is why callers check the size before they
// index.
std::string_view resourceBytes(LPCWSTR type, WORD id, WORD language) {
    const HMODULE self = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceExW(self, type, MAKEINTRESOURCEW(id), language);
    if (found == nullptr) {
        return {};
    }
    const HGLOBAL loaded = LoadResource(self, found);
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(self, found)};
}

// PNG stores its integers with the most significant byte first, so each step shifts the sum up and
// adds a byte: 00 00 01 00 gives 256. The cast to unsigned char keeps a byte of 0x80 or more from
// being sign-extended over the higher bits. The caller must make sure that at + 4 bytes exist.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

#pragma pack(push, 2)
// Two-byte packing keeps the size at the 14 bytes an entry takes in the resource. With default
// alignment the DWORD would pad the end to 16, and each entry after the first would be read from
// the wrong offset.
struct groupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(resources, IconGroupHoldsFourPngImagesNumberedFromTheLargest) {
    const std::string_view group = resourceBytes(RT_GROUP_ICON, 1, neutral);
    // A header of three WORDs, then four entries: 6 + 4 * 14 = 62 bytes at least, so the copies
    // below stay inside the view.
    ASSERT_GE(group.size(), 6u + 4 * sizeof(groupIconEntry));
    WORD header[3];
    std::memcpy(header, group.data(), sizeof header);
    EXPECT_EQ(header[1], 1);  // icons, not cursors
    ASSERT_EQ(header[2], 4);

    const struct {
        unsigned size;
        WORD id;
    } images[] = {{256, 1}, {128, 2}, {32, 3}, {16, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        groupIconEntry entry;
        // Entry i starts at 6 + i * 14, so the second is at byte 20. Copying it out avoids reading
        // through a cast pointer.
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        const unsigned size = images[i].size;
        EXPECT_EQ(entry.width, size % 256) << size;  // 0 stands for 256
        EXPECT_EQ(entry.bitCount, 32) << size;
        EXPECT_EQ(entry.id, images[i].id) << size;

        // The id in the group entry is the name of a separate RT_ICON resource, whose length must
        // agree with the one the entry records.
        const std::string_view png = resourceBytes(RT_ICON, images[i].id, neutral);
        ASSERT_EQ(png.size(), entry.bytes) << size;
        // The 8-byte signature and the whole IHDR chunk (4 length, 4 type, 13 data, 4 checksum)
        // make 33 bytes, which covers every offset read below.
        ASSERT_GT(png.size(), 33u) << size;
        EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8)) << size;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << size;
        // IHDR's data begins at 8 + 4 + 4 = 16: width there, height at 20, then bit depth at 24
        // and colour type at 25.
        EXPECT_EQ(bigEndian32(png, 16), size) << "width";
        EXPECT_EQ(bigEndian32(png, 20), size) << "height";
        EXPECT_EQ(png[24], 8) << size << ": bits per channel";
        EXPECT_EQ(png[25], 6) << size << ": colour with alpha";
    }

    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
    // Loaded without LR_SHARED, this icon belongs to the test and is destroyed below; the one from
    // LoadIconW is shared and must not be.
    const HANDLE small = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(small, nullptr);
    DestroyIcon(static_cast<HICON>(small));
}

TEST(resources, ManifestDeclaresIdentityCompatibilityDpiLevelAndCommonControls) {
    const std::string_view manifest = resourceBytes(RT_MANIFEST, 1, english);
    ASSERT_FALSE(manifest.empty());
    // Each part is matched as literal text, so a change of attribute order or spacing in the
    // manifest fails here too.
    for (const char* part : {
             R"(<assemblyIdentity type="win32" name="Mirt.OrvaneLumbrel" version="2.12.0.0" processorArchitecture="*"/>)",
             "<description>Orvane Lumbrel by Mirt</description>",
             R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
             // Per monitor, v2 where Windows knows it (1703 on), else v1 (8.1 to 1607).
             ">true/pm</dpiAware>",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             R"(processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>)",
         }) {
        EXPECT_NE(manifest.find(part), std::string_view::npos) << part;
    }
    // The inner search finds the first mention and the outer one starts a character later, so any
    // second mention fails. That the first exists is settled by the loop above.
    EXPECT_EQ(manifest.find("supportedOS", manifest.find("supportedOS") + 1), std::string_view::npos)
        << "one supported system only";
}

TEST(resources, VersionRecordNamesTheProductAndItsPreReleaseVersion) {
    ASSERT_FALSE(resourceBytes(RT_VERSION, 1, english).empty());
    wchar_t path[1024] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, 1024), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    // The pointers VerQueryValueW hands back point into this buffer, so it must stay alive and
    // unresized until the last value is read.
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0002000Cu);  // 2.12
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);           // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x0002000Cu);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    // Compared as a whole, so an additional flag such as VS_FF_DEBUG fails as well.
    EXPECT_EQ(fixed->dwFileFlags, static_cast<DWORD>(VS_FF_PRERELEASE));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Two WORDs, language and code page, counted here in bytes. Written in hex one after the other
    // they form the 040904B0 block name used in the lookup below.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);

    // For strings the length comes back in characters, not bytes. A missing name yields a marker
    // text, so the comparison fails readably and the remaining names are still checked.
    auto value = [&](const char* name) {
        const std::u16string key = lumbrel::utf8ToUtf16(std::string("\\StringFileInfo\\040904B0\\") + name);
        wchar_t* text = nullptr;
        UINT units = 0;
        if (!VerQueryValueW(info.data(), reinterpret_cast<LPCWSTR>(key.c_str()), reinterpret_cast<void**>(&text),
                            &units)) {
            return std::string("(missing)");
        }
        return lumbrel::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), units));
    };
    EXPECT_EQ(value("CompanyName"), "Mirt");
    EXPECT_EQ(value("FileDescription"), "Orvane Lumbrel by Mirt");
    EXPECT_EQ(value("FileVersion"), "2.12.0");
    EXPECT_EQ(value("OriginalFilename"), "Orvane Lumbrel by Mirt.exe");
    EXPECT_EQ(value("ProductName"), "Orvane Lumbrel by Mirt");
    const std::string product = value("ProductVersion");
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test.
    EXPECT_EQ(product.rfind("2.12.0 ", 0), 0u) << product;  // the number, then the edition
    EXPECT_GT(product.size(), 5u) << product;
    EXPECT_LE(product.size(), 20u) << product;
}

}  // namespace
