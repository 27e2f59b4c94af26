/*
 * Decodes BMP pictures from the program's resources into 32-bit pixels, paints them in image
 * widgets and turns them into icons. The TImage methods reach their TImageWidget through
 * Widget(*this); the widget keeps the picture and the flags that decide its size and place. Paint
 * composes the whole client area in memory, first the pictures of earlier siblings, then its own,
 * all through DrawInto, and hands the result to the window in one call. Pixels are 0xAARRGGBB with
 * the top row first.
 */
#include "TImage.h"

#include "win32/Widgets.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t Read32(const unsigned char* p)
{
    // Each byte is widened before its shift: a plain int would overflow when a byte of 0x80 or
    // more moves up 24 bits.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t Read16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// An uncompressed BMP file of 24 or 32 bits a pixel, as the skin's are.
TPicture DecodeBmp(const unsigned char* data, size_t size)
{
    constexpr size_t FileHeader = 14;
    constexpr size_t InfoHeader = 40;
    // Both headers take 54 bytes, so once this passes, the fixed offsets read below lie inside the
    // data.
    if (size < FileHeader + InfoHeader || data[0] != 'B' || data[1] != 'M')
        return {};
    const uint32_t offset = Read32(data + 10);
    const auto width = static_cast<int32_t>(Read32(data + 18));
    const auto rawHeight = static_cast<int32_t>(Read32(data + 22));
    const uint16_t bits = Read16(data + 28);
    const uint32_t compression = Read32(data + 30);
    // The limit of 16384 a side also keeps the negation of rawHeight below from overflowing.
    constexpr int32_t Largest = 1 << 14;
    if (width <= 0 || width > Largest || rawHeight == 0 || rawHeight < -Largest || rawHeight > Largest ||
        (bits != 24 && bits != 32) || compression != 0)
        return {};
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, so the stride is
    // 16.
    const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
    // Comparing offset first keeps the subtraction from wrapping, and dividing by the stride
    // avoids a product that could overflow. The stride is at least 4 here, as width is at least 1.
    if (offset > size || (size - offset) / stride < static_cast<size_t>(height))
        return {};
    TPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the file stores its bottom row first: with 3 rows, y = 0 reads
        // row 2. A negative one means top row first.
        const int row = rawHeight < 0 ? y : height - 1 - y;
        const unsigned char* p = data + offset + static_cast<size_t>(row) * stride;
        // The bytes come as blue, green, red. Alpha is set to opaque, so the fourth byte of a
        // 32-bit pixel is skipped.
        for (int x = 0; x < width; ++x, p += bits / 8)
            picture.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    return picture;
}

} // namespace

TPicture LoadResourcePicture(const std::string& path)
{
    constexpr std::string_view Prefix = ":/";
    if (!path.starts_with(Prefix))
        return {};
    // The resource is named by the rest of the path: ":/a.bmp" looks up "a.bmp".
    const std::wstring name = ToWide(path.substr(Prefix.size()));
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!found)
        return {};
    // Resource memory belongs to the module and needs no release; DecodeBmp copies the pixels out
    // of it.
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    return DecodeBmp(static_cast<const unsigned char*>(data), SizeofResource(module, found));
}

// The caller owns the icon and must destroy it. An empty picture or a failed bitmap gives null.
HICON IconOf(const TPicture& picture)
{
    if (picture.Empty())
        return nullptr;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = picture.Width;
    // A negative height makes the bitmap top down, matching the order of Pixels.
    header.bV5Height = -picture.Height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color)
        return nullptr;
    // One copy is enough because rows of 32-bit pixels need no padding; it relies on Pixels
    // holding no more than Width * Height entries.
    std::memcpy(bits, picture.Pixels.data(), picture.Pixels.size() * sizeof(uint32_t));
    HBITMAP mask = CreateBitmap(picture.Width, picture.Height, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

void TImage::SetPicture(const TPicture& picture)
{
    Widget(*this).SetPicture(picture);
}

void TImage::LoadPicture(const std::string& path, int width, int height, TColor fill)
{
    TPicture picture = LoadResourcePicture(path);
    // When the resource yields no picture, a block of the fill colour stands in for it. Without a
    // positive width and height the empty picture is set instead, which clears the image.
    if (picture.Empty() && width > 0 && height > 0) {
        picture.Width = width;
        picture.Height = height;
        const uint32_t pixel = 0xFF000000u | uint32_t{fill.R} << 16 | uint32_t{fill.G} << 8 | fill.B;
        picture.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), pixel);
    }
    Widget(*this).SetPicture(picture);
}

TPicture TImage::Picture() const
{
    return Widget(*this).Picture();
}

TRect TImage::PictureRect() const
{
    return Widget(*this).PictureRect();
}

void TImageWidget::SetPicture(const TPicture& picture)
{
    m_picture = picture;
    // An empty picture leaves the widget at the size it had.
    if (m_autoSize && !m_picture.Empty())
        SetDesignSize(m_picture.Width, m_picture.Height);
    Invalidate();
}

void TImageWidget::SetAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !m_picture.Empty())
        SetDesignSize(m_picture.Width, m_picture.Height);
}

void TImageWidget::Invalidate()
{
    // No background erase is asked for, since Paint covers every pixel of the client area.
    InvalidateRect(Handle(), nullptr, FALSE);
}

// The result is in logical pixels. Stretch wins over centring, and m_proportional counts only for
// a centred picture, which it shrinks but never enlarges.
TRect TImageWidget::PictureRect() const
{
    RECT client;
    GetClientRect(Handle(), &client);
    const int width = LogicalLength(client.right, Scale());
    const int height = LogicalLength(client.bottom, Scale());
    if (m_stretch)
        return {0, 0, width, height};
    if (!m_center)
        return {0, 0, m_picture.Width, m_picture.Height};
    int shownWidth = m_picture.Width;
    int shownHeight = m_picture.Height;
    if (m_proportional && (shownWidth > width || shownHeight > height) && shownWidth > 0 && shownHeight > 0) {
        // Scaled to fit, its proportions kept.
        const int64_t byWidth = int64_t{width} * shownHeight;
        const int64_t byHeight = int64_t{height} * shownWidth;
        // The cross products tell which side limits the size. A 200x100 picture in a 100x100
        // client gives 10000 and 20000, so the width limits: it becomes 100x50, placed at (0, 25).
        if (byWidth <= byHeight) {
            shownHeight = static_cast<int>(byWidth / shownWidth);
            shownWidth = width;
        } else {
            shownWidth = static_cast<int>(byHeight / shownHeight);
            shownHeight = height;
        }
    }
    // A picture larger than the client gets a negative corner and is cut evenly on both sides: 300
    // wide in 100 starts at -100.
    return {(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
}

TRect TImageWidget::DevicePictureRect() const
{
    // A stretched picture fills the window to its last device pixel; any other lands on whole
    // logical pixels, as the pictures' own pixels do.
    if (m_stretch) {
        RECT client;
        GetClientRect(Handle(), &client);
        return {0, 0, client.right, client.bottom};
    }
    const TRect r = PictureRect();
    const int scale = Scale();
    return {r.Left * scale, r.Top * scale, r.Width * scale, r.Height * scale};
}

// The buffer holds width * height pixels, and origin is where this widget's client corner falls in
// it, possibly negative when a sibling paints. Pixels outside the buffer are skipped.
void TImageWidget::DrawInto(std::vector<uint32_t>& pixels, int width, int height, POINT origin) const
{
    if (m_picture.Empty())
        return;
    const TRect shown = DevicePictureRect();
    if (shown.Width <= 0 || shown.Height <= 0)
        return;
    // The bottom left pixel names the transparent colour. Alpha is forced on in both sides of the
    // comparison, so only the colour decides.
    const uint32_t key =
        m_picture.Pixels[static_cast<size_t>(m_picture.Height - 1) * static_cast<size_t>(m_picture.Width)] |
        0xFF000000u;
    for (int y = 0; y < shown.Height; ++y) {
        const int ty = origin.y + shown.Top + y;
        if (ty < 0 || ty >= height)
            continue;
        // Picks the nearest source row without blending: 2 rows shown over 6 give 0, 0, 0, 1, 1,
        // 1. As y stays below shown.Height, sy stays below the picture's height.
        const auto sy = static_cast<size_t>(int64_t{y} * m_picture.Height / shown.Height);
        for (int x = 0; x < shown.Width; ++x) {
            const int tx = origin.x + shown.Left + x;
            if (tx < 0 || tx >= width)
                continue;
            const auto sx = static_cast<size_t>(int64_t{x} * m_picture.Width / shown.Width);
            const uint32_t pixel = m_picture.Pixels[sy * static_cast<size_t>(m_picture.Width) + sx];
            if (m_transparent && (pixel | 0xFF000000u) == key)
                continue;
            pixels[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)] = pixel;
        }
    }
}

void TImageWidget::Paint(HDC dc, const RECT& client)
{
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return;
    const COLORREF back = EffectiveColor();
    // COLORREF keeps red in its low byte, so the channels are repacked into the order of Pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                 0xFF000000u | uint32_t{GetRValue(back)} << 16 |
                                     uint32_t{GetGValue(back)} << 8 | GetBValue(back));
    // A transparent picture shows the pictures of the siblings beneath it.
    if (m_transparent && Parent()) {
        const RECT mine = DeviceBounds();
        for (TNativeWidget* sibling : Parent()->Children()) {
            // Only children listed before this one lie beneath it, so the walk ends here.
            if (sibling == this)
                break;
            if (auto* image = dynamic_cast<TImageWidget*>(sibling)) {
                const RECT theirs = image->DeviceBounds();
                // The offset moves the sibling into this widget's coordinates: its left at 10 and
                // ours at 30 give -20.
                image->DrawInto(pixels, width, height, {theirs.left - mine.left, theirs.top - mine.top});
            }
        }
    }
    DrawInto(pixels, width, height, {0, 0});
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}
