// Draws the program's icon and writes it as a Windows .ico file: two images,
// 32 x 32 and 16 x 16, each 256 colours (8-bit palettised DIB with a 1-bit
// transparency mask). The artwork is a list sheet with a shortcut badge: a
// list turned into shortcuts.
//
//   make-icon OUT.ico
//
// Built and run on the build machine; the output depends on nothing but this
// source, so every build makes the same bytes.
//
// .ico layout (all numbers little-endian):
//   ICONDIR        0  2  reserved 0
//                  2  2  type 1 (icon)
//                  4  2  image count
//   ICONDIRENTRY  16 bytes per image: width, height, colour count (0 for
//                  256), reserved, planes, bit count, byte size, file offset
//   image         BITMAPINFOHEADER (40 bytes, height doubled for the mask),
//                 palette (256 x B,G,R,0), colour rows bottom-up (each padded
//                 to 4 bytes), mask rows bottom-up (1 = transparent, padded)

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// The palette: the 16 classic colours, a 6x6x6 colour cube and a grey ramp,
// 256 entries in all.
std::array<Rgb, 256> MakePalette() {
  std::array<Rgb, 256> palette{};
  const Rgb classic[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::size_t next = 0;
  for (const Rgb& colour : classic) palette[next++] = colour;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        palette[next++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                           static_cast<std::uint8_t>(b * 51)};
      }
    }
  }
  for (int grey = 0; next < palette.size(); ++grey) {
    const auto level = static_cast<std::uint8_t>(8 + grey * 6);
    palette[next++] = {level, level, level};
  }
  return palette;
}

// Palette indexes of the colours the artwork uses.
constexpr std::uint8_t kTransparent = 0;  // masked out
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t Cube(int r, int g, int b) { return static_cast<std::uint8_t>(16 + r * 36 + g * 6 + b); }
constexpr std::uint8_t kPaperShade = Cube(4, 4, 5);
constexpr std::uint8_t kTextLine = Cube(1, 2, 4);
constexpr std::uint8_t kGroupMark = Cube(5, 3, 0);
constexpr std::uint8_t kArrow = Cube(0, 2, 5);

class Image {
 public:
  explicit Image(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size), kTransparent),
                             opaque_(static_cast<std::size_t>(size * size), false) {}

  int Size() const { return size_; }
  void Set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    const auto at = static_cast<std::size_t>(y * size_ + x);
    pixels_[at] = colour;
    opaque_[at] = true;
  }
  void Fill(int left, int top, int right, int bottom, std::uint8_t colour) {  // inclusive
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Set(x, y, colour);
  }
  void Frame(int left, int top, int right, int bottom, std::uint8_t colour) {
    for (int x = left; x <= right; ++x) Set(x, top, colour), Set(x, bottom, colour);
    for (int y = top; y <= bottom; ++y) Set(left, y, colour), Set(right, y, colour);
  }
  void Line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      Set(x0, y0, colour);
      if (x0 == x1 && y0 == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  }
  std::uint8_t Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y * size_ + x)]; }
  bool Opaque(int x, int y) const { return opaque_[static_cast<std::size_t>(y * size_ + x)]; }

 private:
  int size_;
  std::vector<std::uint8_t> pixels_;
  std::vector<bool> opaque_;
};

// A sheet with a folded corner, at (left, top) to (right, bottom).
void DrawSheet(Image& image, int left, int top, int right, int bottom, int fold) {
  image.Fill(left, top, right - fold, bottom, kWhite);
  image.Fill(left, top + fold, right, bottom, kWhite);
  for (int i = 0; i < fold; ++i) image.Line(right - fold + i, top, right - fold + i, top + i, kWhite);
  image.Line(left, top, right - fold, top, kDarkGrey);
  image.Line(left, top, left, bottom, kDarkGrey);
  image.Line(left, bottom, right, bottom, kDarkGrey);
  image.Line(right, top + fold, right, bottom, kDarkGrey);
  image.Line(right - fold, top, right, top + fold, kDarkGrey);
  image.Fill(right - fold, top + 1, right - fold, top + fold, kPaperShade);
  image.Line(right - fold, top + fold, right - 1, top + fold, kDarkGrey);
  // A soft shade along the right and bottom edges.
  image.Line(left + 1, bottom + 1, right + 1, bottom + 1, kLightGrey);
  image.Line(right + 1, top + fold + 1, right + 1, bottom + 1, kLightGrey);
}

// The shortcut badge: a white square with a blue arrow pointing up and right.
void DrawBadge(Image& image, int left, int top, int size) {
  const int right = left + size - 1, bottom = top + size - 1;
  image.Fill(left, top, right, bottom, kWhite);
  image.Frame(left, top, right, bottom, kBlack);
  const int inset = size / 4;
  const int tipX = right - inset + 1, tipY = top + inset - 1;
  const int head = size / 3;
  // The head: a right-angled triangle filling the corner at the tip.
  for (int i = 0; i <= head; ++i) image.Line(tipX - head + i, tipY, tipX, tipY + head - i, kArrow);
  // The shaft, from the head down to the lower left, one or two pixels wide.
  const int stroke = size > 8 ? 2 : 1;
  for (int w = 0; w < stroke; ++w) image.Line(tipX - 1, tipY + 1 + w, left + inset - 1 + w, bottom - inset + 1, kArrow);
}

Image DrawLarge() {
  Image image(32);
  DrawSheet(image, 3, 1, 22, 27, 6);
  // Group headings (orange) and their items (blue lines): the list's groups.
  image.Fill(6, 6, 9, 7, kGroupMark);
  image.Fill(8, 10, 16, 10, kTextLine);
  image.Fill(8, 13, 18, 13, kTextLine);
  image.Fill(6, 17, 9, 18, kGroupMark);
  image.Fill(8, 21, 15, 21, kTextLine);
  image.Fill(8, 24, 17, 24, kTextLine);
  DrawBadge(image, 17, 17, 14);
  return image;
}

Image DrawSmall() {
  Image image(16);
  DrawSheet(image, 1, 0, 11, 13, 3);
  image.Fill(3, 3, 4, 3, kGroupMark);
  image.Fill(4, 5, 8, 5, kTextLine);
  image.Fill(3, 8, 4, 8, kGroupMark);
  image.Fill(4, 10, 7, 10, kTextLine);
  DrawBadge(image, 8, 8, 8);
  return image;
}

void PutU8(std::string& out, unsigned value) { out.push_back(static_cast<char>(value & 0xFFu)); }
void PutU16(std::string& out, unsigned value) { PutU8(out, value), PutU8(out, value >> 8); }
void PutU32(std::string& out, std::uint32_t value) { PutU16(out, value & 0xFFFFu), PutU16(out, value >> 16); }

std::string EncodeImage(const Image& image, const std::array<Rgb, 256>& palette) {
  const int size = image.Size();
  const auto colourRowBytes = static_cast<std::uint32_t>((size + 3) / 4 * 4);
  const auto maskRowBytes = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  const auto rows = static_cast<std::uint32_t>(size);
  std::string out;
  PutU32(out, 40);                                  // biSize
  PutU32(out, rows);                                // biWidth
  PutU32(out, rows * 2);                            // biHeight: colour rows and mask rows
  PutU16(out, 1);                                   // biPlanes
  PutU16(out, 8);                                   // biBitCount
  PutU32(out, 0);                                   // biCompression: BI_RGB
  PutU32(out, (colourRowBytes + maskRowBytes) * rows);  // biSizeImage
  PutU32(out, 0), PutU32(out, 0);                   // resolution: unspecified
  PutU32(out, 256), PutU32(out, 0);                 // colours used, colours important
  for (const Rgb& colour : palette) PutU8(out, colour.b), PutU8(out, colour.g), PutU8(out, colour.r), PutU8(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < size; ++x, ++written) PutU8(out, image.Opaque(x, y) ? image.Pixel(x, y) : 0);
    for (; written < colourRowBytes; ++written) PutU8(out, 0);
  }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(maskRowBytes, '\0');
    for (int x = 0; x < size; ++x) {
      if (!image.Opaque(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon OUT.ico\n");
    return 2;
  }
  const auto palette = MakePalette();
  const std::string images[2] = {EncodeImage(DrawLarge(), palette), EncodeImage(DrawSmall(), palette)};
  const unsigned sizes[2] = {32, 16};

  std::string file;
  PutU16(file, 0), PutU16(file, 1), PutU16(file, 2);
  auto offset = static_cast<std::uint32_t>(6 + 16 * 2);
  for (int i = 0; i < 2; ++i) {
    PutU8(file, sizes[i]), PutU8(file, sizes[i]);
    PutU8(file, 0);  // colour count: 0 stands for 256
    PutU8(file, 0);
    PutU16(file, 1), PutU16(file, 8);
    PutU32(file, static_cast<std::uint32_t>(images[i].size()));
    PutU32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
