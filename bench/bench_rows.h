// The names every benchmark registers under, shared by the benchmarks and by the table of ratios that
// compares each of ours with its peers from the same run.
#pragma once

namespace bench::rows {

inline constexpr const char* DrawView = "drawView/ours";
inline constexpr const char* DrawViewMemcpy = "drawView/memcpy_same_bytes";
inline constexpr const char* DrawViewRoofless = "drawView/ours_roofs_hidden";
inline constexpr const char* DrawViewRooflessMemcpy = "drawView/memcpy_same_bytes_roofs_hidden";
inline constexpr const char* PutBlock = "putBlock/ours";
inline constexpr const char* PutBlockSdl = "putBlock/SDL_BlitSurface";
inline constexpr const char* PutSprite = "putSprite/ours";
inline constexpr const char* PutSpriteSdlKey = "putSprite/SDL_BlitSurface_key";
inline constexpr const char* PutSpriteSdlRle = "putSprite/SDL_BlitSurface_key_RLE";
inline constexpr const char* HitTest = "blockHitTest/ours";
inline constexpr const char* HitTestLoop = "blockHitTest/per_pixel_loop";
inline constexpr const char* HitTestBitmask = "blockHitTest/bitmask_rows";
inline constexpr const char* HitTestBitmaskBeforehand = "blockHitTest/bitmask_rows_made_beforehand";
inline constexpr const char* Compose = "composeDisplay/ours";
inline constexpr const char* ComposeSdl = "composeDisplay/SDL_BlitSurface_8_to_ARGB8888";
inline constexpr const char* Pcx = "drawPcxFile/ours";
inline constexpr const char* PcxSdl = "drawPcxFile/IMG_Load_RW";
inline constexpr const char* Numbers = "TextNumberReader/ours";
inline constexpr const char* NumbersFromChars = "TextNumberReader/from_chars_loop";

}  // namespace bench::rows
