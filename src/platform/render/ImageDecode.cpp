// Picture decoding with libpng and libjpeg-turbo: decoders made for hostile input, fuzzed by their
// makers, and given our own caps on top. Every picture that reaches the game from outside (the
// publisher's files, downloaded icons, icons read back from the cache) goes through here.
//
// Both libraries report errors by longjmp. Each decode runs in a function that holds no C++ object
// with a destructor between its setjmp and the library calls; everything it fills lives in a state
// struct owned by the caller, so a jump back unwinds nothing of ours.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <png.h>

#include "platform/render/Texture.hpp"

namespace platform {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  if (bytes.size() < magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The caps that hold before any pixel buffer exists: both sides, then their product.
std::string sizeRefusal(const ImageLimits& limits, std::uint64_t width, std::uint64_t height) {
  const auto side = static_cast<std::uint64_t>(limits.maxSide);
  if (width == 0 || height == 0 || width > side || height > side)
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
           std::to_string(side) + " a side is taken";
  if (width * height > limits.maxPixels)
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
           std::to_string(limits.maxPixels) + " pixels are taken";
  return {};
}

// ---------------------------------------------------------------- PNG

// Ancillary chunks (text, colour profiles) may not make libpng allocate more than this each; the
// pixels are bounded by the size caps.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1u << 20;
// And no more than this many of them are kept (each costs a little memory however small).
constexpr png_uint_32 kMaxPngAncillaryChunks = 128;

struct PngState {
  ImageLimits limits;
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  std::string error;
  bool headerRead = false;
  Image* image = nullptr;
  std::vector<png_bytep> rows;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  state->error = message ? message : "unknown error";
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {
  // Warnings (an sRGB profile that is known to be slightly off, say) leave the pixels intact.
}

void pngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->offset) png_error(png, "the data ends early");
  std::memcpy(out, state->bytes.data() + state->offset, length);
  state->offset += length;
}

// Fills state.image; false with state.error set on any refusal.
bool decodePngInto(PngState& state, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &state, pngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(state.limits.maxSide),
                      static_cast<png_uint_32>(state.limits.maxSide));
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(png, kMaxPngAncillaryChunks);
  // libpng reads a chunk that breaks its limits, such as a text chunk claiming 2 GB, as a "benign"
  // error and would allocate it all the same; here every such error refuses the picture.
  png_set_benign_errors(png, 0);
  png_read_info(png, info);
  state.headerRead = true;

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (auto refusal = sizeRefusal(state.limits, width, height); !refusal.empty()) {
    state.error = refusal;
    return false;
  }
  // Every layout becomes 8-bit RGBA: palettes and small grey depths expand, 16 bits drop to 8,
  // transparency chunks become alpha, and opaque pictures get an alpha of 255.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  if (png_get_rowbytes(png, info) != rowBytes) {
    state.error = "the picture's pixel layout is not supported";
    return false;
  }
  std::vector<std::uint8_t>& rgba = state.image->rgba;
  state.image->width = static_cast<int>(width);
  state.image->height = static_cast<int>(height);
  if (passes == 1) {
    // Row by row: a file whose data ends early fails before its claimed size was ever filled in.
    rgba.reserve(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y) {
      rgba.resize(rgba.size() + rowBytes);
      png_read_row(png, rgba.data() + rgba.size() - rowBytes, nullptr);
    }
    return true;
  }
  // An interlaced picture is filled in over seven passes across the whole of it.
  rgba.resize(rowBytes * height);
  state.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state.rows[y] = rgba.data() + static_cast<std::size_t>(y) * rowBytes;
  png_read_image(png, state.rows.data());
  return true;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

Result<Image> decodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  // The size sits at a fixed place in the first chunk: check it before the decoder even starts. (The
  // decoder's own limits are set to the same caps in case a file gets past this.)
  if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
    if (auto refusal = sizeRefusal(limits, bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20));
        !refusal.empty())
      return Error{refusal};
  Image image;
  PngState state;
  state.limits = limits;
  state.bytes = bytes;
  state.image = &image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
  if (!png) return Error{"the PNG decoder cannot start"};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Error{"the PNG decoder cannot start"};
  }
  const bool ok = decodePngInto(state, png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok && !state.headerRead) return Error{"the picture's header cannot be read: " + state.error};
  if (!ok) return Error{"the picture cannot be decoded: " + state.error};
  return image;
}

// ---------------------------------------------------------------- JPEG

// A progressive JPEG may carry any number of scans, each a pass over the whole picture; real ones have
// about ten. More than this is a picture built to burn time.
constexpr int kMaxJpegScans = 100;
// Memory for the decoder's whole-picture buffers (progressive coefficients); the largest picture the
// caps allow needs well under this.
constexpr long kMaxJpegMemory = 128L << 20;

struct JpegState {
  jpeg_error_mgr errors{};  // first: the library hands its address back as the state's
  ImageLimits limits;
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  std::string error;
  bool headerRead = false;
  Image* image = nullptr;
};

JpegState& jpegState(j_common_ptr cinfo) {
  // The error manager is the first member, so its address is the state's.
  return *reinterpret_cast<JpegState*>(cinfo->err);
}

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
  JpegState& state = jpegState(cinfo);
  char message[JMSG_LENGTH_MAX] = {};
  (*cinfo->err->format_message)(cinfo, message);
  state.error = message;
  std::longjmp(state.jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level) {
  // Level -1 is a warning about damaged data (a truncated scan, bytes where a marker belongs). The
  // decoder would go on and fill the rest with grey; a damaged picture from outside is refused instead.
  if (level < 0) jpegFail(cinfo);
}

void jpegProgress(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxJpegScans) {
    JpegState& state = jpegState(cinfo);
    state.error = "the picture has more than " + std::to_string(kMaxJpegScans) + " scans";
    std::longjmp(state.jump, 1);
  }
}

bool decodeJpegInto(JpegState& state, jpeg_decompress_struct& cinfo, std::span<const std::uint8_t> bytes) {
  if (setjmp(state.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  cinfo.progress = &state.progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  state.headerRead = true;

  // The frame header is read; nothing of the picture's size has been allocated yet.
  if (auto refusal = sizeRefusal(state.limits, cinfo.image_width, cinfo.image_height); !refusal.empty()) {
    state.error = refusal;
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != cinfo.image_width || cinfo.output_height != cinfo.image_height ||
      cinfo.output_components != 4) {
    state.error = "the picture's colour layout is not supported";
    return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(cinfo.output_width) * 4;
  std::vector<std::uint8_t>& rgba = state.image->rgba;
  state.image->width = static_cast<int>(cinfo.output_width);
  state.image->height = static_cast<int>(cinfo.output_height);
  rgba.reserve(rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Row by row, as the rows decode: damaged data stops the decode before the rest is filled in.
    rgba.resize(rgba.size() + rowBytes);
    JSAMPROW row = rgba.data() + rgba.size() - rowBytes;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      state.error = "the picture's data ends early";
      return false;
    }
  }
  jpeg_finish_decompress(&cinfo);
  if (cmyk) {
    // The decoder hands CMYK out as stored; the files in use (Adobe's) store it inverted, so each
    // channel times black is the red, green or blue.
    for (std::size_t i = 0; i < state.image->rgba.size(); i += 4) {
      std::uint8_t* p = state.image->rgba.data() + i;
      const unsigned k = p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * k + 127) / 255);
      p[3] = 255;
    }
  }
  return true;
}

Result<Image> decodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  Image image;
  JpegState state;
  state.limits = limits;
  state.image = &image;
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&state.errors);
  state.errors.error_exit = jpegFail;
  state.errors.emit_message = jpegMessage;
  state.progress.progress_monitor = jpegProgress;
  const bool ok = decodeJpegInto(state, cinfo, bytes);
  jpeg_destroy_decompress(&cinfo);
  if (!ok && !state.headerRead) return Error{"the picture's header cannot be read: " + state.error};
  if (!ok) return Error{"the picture cannot be decoded: " + state.error};
  return image;
}

}  // namespace

Result<Image> decodeImage(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  if (bytes.empty()) return Error{"the picture is empty"};
  if (bytes.size() > limits.maxBytes)
    return Error{"the picture is " + std::to_string(bytes.size()) + " bytes; at most " +
                 std::to_string(limits.maxBytes) + " are taken"};
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return decodePng(bytes, limits);
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes, limits);
  return Error{"the picture is neither PNG nor JPEG"};
}

}  // namespace platform
