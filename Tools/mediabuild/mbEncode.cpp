/*
 * Turns generated pictures and sounds into the file bytes an archive stores (PNG, JPEG, 16-bit
 * WAV, MP3) and reads pictures back. The encoders quantise TzMbImage float pixels or TzMbAudio
 * samples and build the whole file in memory, throwing std::runtime_error when a library reports a
 * failure. MbNormalise scales samples to a peak level before encoding. MbDecodePicture goes
 * through the engine's texture loader, MbPictureSize reads only the headers, and MbPlainPng
 * rewrites PNG variants the game cannot read as 8-bit RGB or RGBA.
 */
#include "mbEncode.h"

#include <jpeglib.h>
#include <lame/lame.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "Resources/zTexData.h"

namespace {

uint8_t ToByte(float aValue) {
  // The +0.5 rounds to nearest after clamping: 0.5 gives 127.5 + 0.5 = 128.
  double v = MbClamp(static_cast<double>(aValue), 0.0, 1.0) * 255.0 + 0.5;
  return static_cast<uint8_t>(v);
}

// libpng's write callback. The io pointer is the output vector passed to png_set_write_fn.
void PngWrite(png_structp aPng, png_bytep aData, png_size_t aLength) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(aPng));
  out->insert(out->end(), aData, aData + aLength);
}
void PngFlush(png_structp) {}

// Mgr must stay the first member so that the err pointer libjpeg hands back can be cast to
// JpegError.
struct JpegError {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
};
// libjpeg's error_exit must not return, so it jumps back to the setjmp in MbEncodeJpeg.
void JpegErrorExit(j_common_ptr aInfo) {
  auto* err = reinterpret_cast<JpegError*>(aInfo->err);
  longjmp(err->Jump, 1);
}

// Little-endian, as the RIFF header needs.
void PutU32(std::vector<uint8_t>& aOut, uint32_t aValue) {
  for (int i = 0; i < 4; ++i) aOut.push_back(static_cast<uint8_t>(aValue >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& aOut, uint16_t aValue) {
  aOut.push_back(static_cast<uint8_t>(aValue));
  aOut.push_back(static_cast<uint8_t>(aValue >> 8));
}

}  // namespace

std::vector<uint8_t> MbEncodePng(const TzMbImage& aImage) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("libpng: out of memory");
  const int channels = aImage.HasAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(aImage.Width) * channels);
  // libpng jumps here on any later error. The structs are freed and the error becomes an
  // exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: cannot encode");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, aImage.Width, aImage.Height, 8, aImage.HasAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The middle level: the top one made pictures under 1 % smaller at a third more build time.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < aImage.Height; ++y) {
    for (int x = 0; x < aImage.Width; ++x) {
      const float* p = aImage.At(x, y);
      // Without alpha only the first three channels are written, and the stored alpha is ignored.
      for (int c = 0; c < channels; ++c) row[static_cast<size_t>(x) * channels + c] = ToByte(p[c]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> MbEncodeJpeg(const TzMbImage& aImage, int aQuality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // After a jump the compressor and any buffer libjpeg has allocated so far are released before
  // throwing.
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    throw std::runtime_error("libjpeg: cannot encode");
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows buffer itself, and it is released with free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(aImage.Width);
  cinfo.image_height = static_cast<JDIMENSION>(aImage.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&cinfo, aQuality, TRUE);
  // Computes Huffman tables for this picture, which makes the file smaller at some cost in time.
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(aImage.Width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < aImage.Width; ++x) {
      const float* p = aImage.At(x, y);
      // Pictures with alpha are flattened onto black.
      const float a = aImage.HasAlpha ? p[3] : 1.0f;
      // The colour is multiplied by alpha: red 0.8 at alpha 0.5 becomes 0.4, byte 102, and alpha 0
      // becomes black.
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = ToByte(p[c] * a);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

void MbNormalise(TzMbAudio& aAudio, double aPeakDb) {
  float peak = 0.0f;
  for (float s : aAudio.Samples) peak = std::max(peak, std::fabs(s));
  // Silence, near-silence and a NaN peak all fail this test and leave the samples unchanged.
  if (!(peak > 1e-9f)) return;
  // The target is a linear peak: -1 dB gives about 0.891.
  const double target = std::pow(10.0, aPeakDb / 20.0);
  const float gain = static_cast<float>(target / peak);
  for (float& s : aAudio.Samples) s *= gain;
}

std::vector<uint8_t> MbEncodeWav(const TzMbAudio& aAudio) {
  // Two bytes per 16-bit sample. The header before them is 44 bytes.
  const uint32_t dataSize = static_cast<uint32_t>(aAudio.Samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataSize);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after its own field: 36 header bytes plus the data.
  PutU32(out, 36 + dataSize);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, static_cast<uint16_t>(aAudio.Channels));
  PutU32(out, static_cast<uint32_t>(aAudio.Rate));
  // The byte rate, and then the block align: bytes per frame across all channels.
  PutU32(out, static_cast<uint32_t>(aAudio.Rate * aAudio.Channels * 2));
  PutU16(out, static_cast<uint16_t>(aAudio.Channels * 2));
  PutU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutU32(out, dataSize);
  for (float s : aAudio.Samples) {
    // Scaled by 32767, so -1.0 becomes -32767 and never -32768.
    const double v = std::round(MbClamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
    PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return out;
}

std::vector<uint8_t> MbEncodeMp3(const TzMbAudio& aAudio, int aBitrateKbps) {
  lame_global_flags* gf = lame_init();
  if (!gf) throw std::runtime_error("libmp3lame: cannot initialise");
  lame_set_in_samplerate(gf, aAudio.Rate);
  lame_set_out_samplerate(gf, aAudio.Rate);
  lame_set_num_channels(gf, aAudio.Channels);
  lame_set_mode(gf, aAudio.Channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(gf, aBitrateKbps);
  lame_set_quality(gf, 5);
  // Reserves the first frame for an info tag, which is filled in after the flush.
  lame_set_bWriteVbrTag(gf, 1);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    throw std::runtime_error("libmp3lame: bad parameters");
  }
  const size_t frames = aAudio.Frames();
  std::vector<uint8_t> out;
  const size_t chunk = 8192;
  std::vector<float> left(chunk), right(chunk);
  // 1.25 times the samples in a chunk plus 7200 bytes is the output bound LAME asks for.
  std::vector<uint8_t> buffer(chunk * 5 / 4 + 7200);
  for (size_t pos = 0; pos < frames; pos += chunk) {
    const size_t n = std::min(chunk, frames - pos);
    for (size_t i = 0; i < n; ++i) {
      left[i] = aAudio.Samples[(pos + i) * aAudio.Channels];
      // A mono source repeats the left channel as the right.
      right[i] = aAudio.Channels > 1 ? aAudio.Samples[(pos + i) * aAudio.Channels + 1] : left[i];
    }
    const int written = lame_encode_buffer_ieee_float(gf, left.data(), right.data(), static_cast<int>(n), buffer.data(),
                                                      static_cast<int>(buffer.size()));
    if (written < 0) {
      lame_close(gf);
      throw std::runtime_error("libmp3lame: encoding failed");
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
  }
  // Writes out the frames LAME still holds after the last chunk.
  const int flushed = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
  if (flushed > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + flushed);
  // The first frame was reserved for the tag; fill it in now that delay and padding are known.
  std::vector<uint8_t> tag(4096);
  const size_t tagSize = lame_get_lametag_frame(gf, tag.data(), tag.size());
  // The tag overwrites the reserved frame at the start, and only when it fits inside the output.
  if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag.data(), tagSize);
  lame_close(gf);
  return out;
}

bool MbDecodePicture(const std::vector<uint8_t>& aBytes, TzMbImage& aImage) {
  // The engine's own decoders: a source picture reads here exactly as the game reads it.
  static const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TzTextureData data;
  try {
    // A PNG is recognised by its 8-byte signature and a JPEG by its FF D8 start. Anything else
    // returns false without decoding.
    if (aBytes.size() >= 8 && std::memcmp(aBytes.data(), kPngSig, 8) == 0)
      data.Load_PNG(aBytes.data(), aBytes.size());
    else if (aBytes.size() >= 3 && aBytes[0] == 0xFF && aBytes[1] == 0xD8)
      data.Load_JPG(aBytes.data(), aBytes.size());
    else
      return false;
  } catch (const EzError&) {
    // The engine's decode errors are turned into a plain false.
    return false;
  }
  if (!data.Data() || data.Width() <= 0 || data.Height() <= 0) return false;
  aImage = TzMbImage(data.Width(), data.Height(), data.BitsPerPixel() == bpp32);
  const size_t count = static_cast<size_t>(data.Width()) * data.Height() * 4;
  // Copies four bytes per pixel and scales each from 0..255 to 0..1.
  for (size_t k = 0; k < count; ++k) aImage.Pixels[k] = data.Data()[k] / 255.0f;
  return true;
}

bool MbPictureSize(const std::vector<uint8_t>& aBytes, int& aWidth, int& aHeight) {
  auto be16 = [&](size_t i) { return (aBytes[i] << 8) | aBytes[i + 1]; };
  // Checks the PNG's first two signature bytes and the IHDR chunk name at 12..15, then reads width
  // and height as big-endian 32-bit values at 16 and 20.
  if (aBytes.size() >= 24 && aBytes[0] == 0x89 && aBytes[1] == 'P' && aBytes[12] == 'I' && aBytes[15] == 'R') {
    aWidth = (be16(16) << 16) | be16(18);
    aHeight = (be16(20) << 16) | be16(22);
    return true;
  }
  if (aBytes.size() < 4 || aBytes[0] != 0xFF || aBytes[1] != 0xD8) return false;
  size_t i = 2;
  // JPEG segments each start with FF and a marker, followed by a big-endian length that counts
  // itself but not the marker.
  while (i + 9 < aBytes.size()) {  // markers up to the first frame header
    if (aBytes[i] != 0xFF) return false;
    const uint8_t marker = aBytes[i + 1];
    const size_t length = static_cast<size_t>(be16(i + 2));
    // Frame headers are C0..CF, except C4, C8 and CC. After the length comes one precision byte,
    // then height and width, which puts them at i+5 and i+7.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      aHeight = be16(i + 5);
      aWidth = be16(i + 7);
      return true;
    }
    // Skips the two marker bytes plus the segment length to reach the next marker.
    i += 2 + length;
  }
  return false;
}

std::vector<uint8_t> MbPlainPng(const std::vector<uint8_t>& aBytes, const std::string& aName) {
  if (aBytes.size() < 26 || png_sig_cmp(aBytes.data(), 0, 8) != 0) throw std::runtime_error(aName + " is not a PNG file");
  // Bytes 24 and 25 are the IHDR bit depth and colour type.
  const int depth = aBytes[24], colour = aBytes[25];
  // A PNG that is already 8-bit RGB or RGBA is returned byte for byte.
  if (depth == 8 && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGBA)) return aBytes;
  // Palette, grey or 16-bit: the game reads 8-bit RGB or RGBA only, so convert.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, aBytes.data(), aBytes.size()))
    throw std::runtime_error(aName + " is a PNG this packer cannot read: " + image.message);
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The buffer is sized for the format chosen above.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error(aName + " is a damaged PNG: " + image.message);
  TzMbImage img(static_cast<int>(image.width), static_cast<int>(image.height), alpha);
  const int channels = alpha ? 4 : 3;
  for (size_t p = 0; p < static_cast<size_t>(img.Width) * img.Height; ++p) {
    for (int c = 0; c < channels; ++c) img.Pixels[p * 4 + c] = pixels[p * channels + c] / 255.0f;
    // RGB pixels get alpha 1, and HasAlpha stays false, so the output is RGB again.
    if (!alpha) img.Pixels[p * 4 + 3] = 1.0f;
  }
  // Re-encoded through MbEncodePng at its compression level 6.
  return MbEncodePng(img);
}
