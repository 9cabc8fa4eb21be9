// Encoders of the media builder (PNG, JPEG, 16-bit WAV, MP3) and the decoders the contact
// sheet needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mbCommon.h"

std::vector<uint8_t> MbEncodePng(const TzMbImage& aImage);
std::vector<uint8_t> MbEncodeJpeg(const TzMbImage& aImage, int aQuality = 90);
// 16-bit PCM WAV.
std::vector<uint8_t> MbEncodeWav(const TzMbAudio& aAudio);
// MP3 with an Info/LAME tag in the first frame, so decoders can drop the encoder's delay and
// padding and a loop stays seamless.
std::vector<uint8_t> MbEncodeMp3(const TzMbAudio& aAudio, int aBitrateKbps);

// Scales the samples so the peak sits at aPeakDb (dBFS); silence stays silent.
void MbNormalise(TzMbAudio& aAudio, double aPeakDb);

// PNG or JPEG (by signature) to an image; false when the bytes are not a picture we read.
bool MbDecodePicture(const std::vector<uint8_t>& aBytes, TzMbImage& aImage);

// Width and height from a PNG or JPEG header; false when the bytes are neither.
bool MbPictureSize(const std::vector<uint8_t>& aBytes, int& aWidth, int& aHeight);
// A dropped-in PNG as the game reads it: 8-bit RGB or RGBA kept, other kinds (palette, grey,
// 16-bit) converted; throws with aName when it is no readable PNG.
std::vector<uint8_t> MbPlainPng(const std::vector<uint8_t>& aBytes, const std::string& aName);
