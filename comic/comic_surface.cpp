// Comic drawing surfaces and their copies.
#include "comic/comic_surface.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "host/fast_path_ceiling.h"
#include "host/imaging.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

CComicSurface* CComicSurface::Create(int width, int height) {
  if (width <= 0 || height <= 0 || !host::IsPictureSizeAllowed(width, height)) return nullptr;
  uint16_t* bits = new (std::nothrow) uint16_t[static_cast<size_t>(width) * static_cast<size_t>(height)];
  if (!bits) return nullptr;
  std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
  CComicSurface* s = new (std::nothrow) CComicSurface(width, height, bits);
  if (!s) delete[] bits;
  return s;
}

CComicSurface::~CComicSurface() { delete[] m_pBits; }

void CComicSurface::Fill(int left, int top, int right, int bottom, uint16_t colour) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_nWidth);
  bottom = std::min(bottom, m_nHeight);
  if (left >= right || top >= bottom) return;
  // One row by hand, the others copied from it.
  std::fill(Row(top) + left, Row(top) + right, colour);
  const size_t bytes = static_cast<size_t>(right - left) * 2;
  for (int y = top + 1; y < bottom; ++y) std::memcpy(Row(y) + left, Row(top) + left, bytes);
}

host::HostBitmap CComicSurface::AsBitmap() {
  host::HostBitmap b;
  b.bits = reinterpret_cast<uint8_t*>(m_pBits);
  b.width = m_nWidth;
  b.height = m_nHeight;
  b.depth = 16;
  b.strideBytes = m_nWidth * 2;
  return b;
}

namespace {

// Clips a copy of (w, h) from (sx, sy) in a source of sw x sh to (dx, dy) in a destination of dw x dh.
bool ClipCopy(int* dx, int* dy, int* w, int* h, int* sx, int* sy, int srcW, int srcH, int dstW, int dstH) {
  if (*w <= 0 || *h <= 0) return false;
  int64_t x0 = *sx, y0 = *sy, x1 = static_cast<int64_t>(*sx) + *w, y1 = static_cast<int64_t>(*sy) + *h;
  int64_t u = *dx, v = *dy;
  if (x0 < 0) { u -= x0; x0 = 0; }
  if (y0 < 0) { v -= y0; y0 = 0; }
  x1 = std::min<int64_t>(x1, srcW);
  y1 = std::min<int64_t>(y1, srcH);
  // Destination clip, shifting the source along.
  if (u < 0) { x0 -= u; u = 0; }
  if (v < 0) { y0 -= v; v = 0; }
  if (u + (x1 - x0) > dstW) x1 = x0 + (dstW - u);
  if (v + (y1 - y0) > dstH) y1 = y0 + (dstH - v);
  if (x1 <= x0 || y1 <= y0) return false;
  *sx = static_cast<int>(x0);
  *sy = static_cast<int>(y0);
  *w = static_cast<int>(x1 - x0);
  *h = static_cast<int>(y1 - y0);
  *dx = static_cast<int>(u);
  *dy = static_cast<int>(v);
  return true;
}

}  // namespace

void ComicBlit(CComicSurface* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx, int sy) {
  if (!dst || !src) return;
  if (!ClipCopy(&dx, &dy, &w, &h, &sx, &sy, src->Width(), src->Height(), dst->Width(), dst->Height())) return;
  const size_t bytes = static_cast<size_t>(w) * 2;
  if (dst == src && dy > sy) {
    for (int y = h - 1; y >= 0; --y) std::memmove(dst->Row(dy + y) + dx, src->Row(sy + y) + sx, bytes);
  } else {
    for (int y = 0; y < h; ++y) std::memmove(dst->Row(dy + y) + dx, src->Row(sy + y) + sx, bytes);
  }
}

void ComicBlitToBitmap(host::HostBitmap* dst, int dx, int dy, int w, int h, const CComicSurface* src, int sx,
                       int sy) {
  if (!dst || !dst->bits || dst->depth != 16 || !src) return;
  if (!ClipCopy(&dx, &dy, &w, &h, &sx, &sy, src->Width(), src->Height(), dst->width, dst->height)) return;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = dst->bits + static_cast<size_t>(dy + y) * static_cast<size_t>(dst->strideBytes) +
                   static_cast<size_t>(dx) * 2;
    std::memcpy(row, src->Row(sy + y) + sx, static_cast<size_t>(w) * 2);
  }
}

namespace {

// Row gathering for the stretched copy. The column map is the same for every row, so it is turned once
// into vector groups; columns no group takes are copied one by one. Rows are done several at a time
// so they share the group tables.
// - Wide groups (processors with 512-bit word permutes): up to 32 output pixels whose sources lie in a
//   64-pixel window, one two-register permute and one masked store per row.
// - Narrow groups (SSSE3): 8 output pixels whose sources lie within 32 consecutive pixels, one load and
//   one byte shuffle per 8 source pixels spanned and one store per row.
struct alignas(64) WideGroup {
  uint16_t index[32];  // window offset of each output
  int base;            // first source column of the window
  int out;             // first output offset
  uint32_t keep;       // the outputs the group stores
};

struct RowGather {
  int level = 0;                  // 2 wide, 1 narrow, 0 pixel by pixel
  std::vector<WideGroup> wide;    // wide groups
  std::vector<int> vectorGroups;  // narrow groups: first output offset
  std::vector<int> groupBase;     // narrow groups: first source column
  std::vector<uint8_t> masks;     // narrow groups: 64 bytes each, one shuffle per source block
  std::vector<int> scalar;        // output offsets copied one by one
  int maxBlocks = 0;
};

std::atomic<int> g_stretchLimit{2};

#if defined(__x86_64__) || defined(__i386__)
int ProcessorLevel() {
  // The 128-bit shuffles are the SSE2 step of the environment's ceiling; there is no 256-bit path.
  static const int level = [] {
    const int ceiling = host::FastPathCeilingFromEnvironment();
    if (ceiling >= host::kPathsAvx512 && __builtin_cpu_supports("avx512bw")) return 2;
    if (ceiling >= host::kPathsSse2 && __builtin_cpu_supports("ssse3")) return 1;
    return 0;
  }();
  return level;
}
// Four rows at a time share a group's permute table. The source lines about four rows further down
// are asked for meanwhile, so they arrive while these rows are done.
__attribute__((target("avx512bw"))) void GatherRowsWide(uint16_t* const* d, const uint16_t* const* s,
                                                        const RowGather& g) {
  const WideGroup* group = g.wide.data();
  const WideGroup* const end = group + g.wide.size();
  uint16_t* const d0 = d[0];
  uint16_t* const d1 = d[1];
  uint16_t* const d2 = d[2];
  uint16_t* const d3 = d[3];
  const uint16_t* const s0 = s[0];
  const uint16_t* const s1 = s[1];
  const uint16_t* const s2 = s[2];
  const uint16_t* const s3 = s[3];
  // About four rows further down (prefetches never fault, so the last rows may look past the surface).
  const uintptr_t ahead = static_cast<uintptr_t>(2 * ((s3 - s0) + (s3 - s2)));
  for (; group < end; ++group) {
    const __m512i ix = _mm512_load_si512(group->index);
    const int base = group->base, out = group->out;
    const __mmask32 keep = group->keep;
    const uint16_t* const from[4] = {s0 + base, s1 + base, s2 + base, s3 + base};
    uint16_t* const to[4] = {d0 + out, d1 + out, d2 + out, d3 + out};
    for (int r = 0; r < 4; ++r) {
      const uintptr_t next = reinterpret_cast<uintptr_t>(from[r]) + ahead;
      _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(next + 64), _MM_HINT_T0);
      const __m512i v =
          _mm512_permutex2var_epi16(_mm512_loadu_si512(from[r]), ix, _mm512_loadu_si512(from[r] + 32));
      _mm512_mask_storeu_epi16(to[r], keep, v);
    }
  }
}
__attribute__((target("ssse3"))) inline __m128i Part(const uint16_t* from, const uint8_t* m, int block) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 8 * block)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16 * block)));
}
// Every narrow group of a call takes the same number of source blocks (the most any group needs;
// unused blocks shuffle to nothing), so the loop does not branch.
template <int B>
__attribute__((target("ssse3"))) void GatherRowsBlocks(uint16_t* d0, const uint16_t* s0, uint16_t* d1,
                                                       const uint16_t* s1, const RowGather& g) {
  const size_t groups = g.vectorGroups.size();
  const int* out = g.vectorGroups.data();
  const int* base = g.groupBase.data();
  const uint8_t* masks = g.masks.data();
  for (size_t k = 0; k < groups; ++k) {
    const uint8_t* m = masks + 64 * k;
    const uint16_t* a = s0 + base[k];
    const uint16_t* b = s1 + base[k];
    __m128i va = Part(a, m, 0), vb = Part(b, m, 0);
    if (B > 1) va = _mm_or_si128(va, Part(a, m, 1)), vb = _mm_or_si128(vb, Part(b, m, 1));
    if (B > 2) va = _mm_or_si128(va, Part(a, m, 2)), vb = _mm_or_si128(vb, Part(b, m, 2));
    if (B > 3) va = _mm_or_si128(va, Part(a, m, 3)), vb = _mm_or_si128(vb, Part(b, m, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + out[k]), va);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + out[k]), vb);
  }
}
void GatherRowsNarrow(uint16_t* d0, const uint16_t* s0, uint16_t* d1, const uint16_t* s1, const RowGather& g) {
  switch (g.maxBlocks) {
    case 1: GatherRowsBlocks<1>(d0, s0, d1, s1, g); break;
    case 2: GatherRowsBlocks<2>(d0, s0, d1, s1, g); break;
    case 3: GatherRowsBlocks<3>(d0, s0, d1, s1, g); break;
    default: GatherRowsBlocks<4>(d0, s0, d1, s1, g); break;
  }
}
#else
int ProcessorLevel() { return 0; }
void GatherRowsWide(uint16_t* const*, const uint16_t* const*, const RowGather&) {}
void GatherRowsNarrow(uint16_t*, const uint16_t*, uint16_t*, const uint16_t*, const RowGather&) {}
#endif
// Rows k to k + 3 of the gathered rows on the wide path; a short last batch repeats its last row,
// which is then written more than once. Nothing when k is past the rows.
void GatherWideBatch(uint16_t* const* d, const uint16_t* const* s, size_t rows, size_t k, const RowGather& g) {
  if (k >= rows) return;
  if (k + 4 <= rows) return GatherRowsWide(d + k, s + k, g);
  uint16_t* dk[4];
  const uint16_t* sk[4];
  for (size_t r = 0; r < 4; ++r) {
    dk[r] = d[std::min(k + r, rows - 1)];
    sk[r] = s[std::min(k + r, rows - 1)];
  }
  GatherRowsWide(dk, sk, g);
}

// The gathered rows of one call: four at a time on the wide path, two at a time on the narrow one (a
// last row alone is written twice).
void GatherRows(uint16_t* const* d, const uint16_t* const* s, size_t rows, const RowGather& g) {
  if (rows == 0) return;
  if (g.level == 2) {
    for (size_t k = 0; k < rows; k += 4) GatherWideBatch(d, s, rows, k, g);
    return;
  }
  size_t k = 0;
  for (; k + 1 < rows; k += 2) GatherRowsNarrow(d[k], s[k], d[k + 1], s[k + 1], g);
  if (k < rows) GatherRowsNarrow(d[k], s[k], d[k], s[k], g);
}

// Wide groups: each starts at the first column not yet taken and takes up to 32 outputs whose sources
// fit the 64-pixel window; a group of fewer than 8 (a very strong shrink) is left to the pixel copy.
void PlanWide(const int* col, int n, int srcW, RowGather* g) {
  for (int i = 0; i < n;) {
    const int base = std::min(col[i], srcW - 64);
    int count = 0;
    while (count < 32 && i + count < n && col[i + count] - base < 64) ++count;
    if (count < 8) {
      for (int j = 0; j < count; ++j) g->scalar.push_back(i + j);
    } else {
      g->wide.emplace_back();
      WideGroup& w = g->wide.back();
      for (int j = 0; j < 32; ++j) w.index[j] = static_cast<uint16_t>(j < count ? col[i + j] - base : 0);
      w.base = base;
      w.out = i;
      w.keep = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1;
    }
    i += count;
  }
}

void PlanNarrow(const int* col, int n, int srcW, RowGather* g) {
  const int groups = n / 8;
  // First the number of 8-pixel source blocks every group is given: the most any group needs (a group
  // spanning more than 32 pixels is copied pixel by pixel).
  for (int k = 0; k < groups; ++k) {
    const int span = col[8 * k + 7] - col[8 * k];
    if (span <= 31) g->maxBlocks = std::max(g->maxBlocks, span / 8 + 1);
  }
  const int blocks = g->maxBlocks;
  for (int k = 0; k < groups; ++k) {
    const int i = 8 * k;
    if (col[i + 7] - col[i] > 31) {
      for (int j = 0; j < 8; ++j) g->scalar.push_back(i + j);
      continue;
    }
    // Reads stay inside the row: near its end the window moves left, and still holds the group
    // because its last column is inside the row.
    const int base = std::min(col[i], srcW - 8 * blocks);
    g->vectorGroups.push_back(i);
    g->groupBase.push_back(base);
    uint8_t m[64];
    std::memset(m, 0x80, sizeof m);
    for (int j = 0; j < 8; ++j) {
      const int o = col[i + j] - base;
      const int block = o / 8, b = 2 * (o % 8);
      m[16 * block + 2 * j] = static_cast<uint8_t>(b);
      m[16 * block + 2 * j + 1] = static_cast<uint8_t>(b + 1);
    }
    g->masks.insert(g->masks.end(), m, m + 64);
  }
  for (int i = 8 * groups; i < n; ++i) g->scalar.push_back(i);
}

void PlanGather(const int* col, int n, int srcW, RowGather* g) {
  g->vectorGroups.clear();
  g->groupBase.clear();
  g->masks.clear();
  g->wide.clear();
  g->scalar.clear();
  g->maxBlocks = 0;
  const int level = std::min(ProcessorLevel(), g_stretchLimit.load(std::memory_order_relaxed));
  g->level = level >= 2 && srcW >= 64 ? 2 : level >= 1 && srcW >= 32 ? 1 : 0;
  if (g->level == 2) {
    PlanWide(col, n, srcW, g);
  } else if (g->level == 1) {
    PlanNarrow(col, n, srcW, g);
  } else {
    for (int i = 0; i < n; ++i) g->scalar.push_back(i);
  }
}

}  // namespace

void LimitComicStretchForTest(int level) { g_stretchLimit.store(level, std::memory_order_relaxed); }

namespace {

// One stretched copy between its planning and its gathered rows: rows copied whole (an unchanged
// column map) and columns copied one by one are done while planning; gathered rows and rows that
// repeat the one before them wait here.
struct StretchJob {
  RowGather gather;
  std::vector<int> srcCol;
  std::vector<uint16_t*> gatherD, repeatD, repeatFrom;
  std::vector<const uint16_t*> gatherS;
  size_t gathered = 0, repeated = 0;
  int n = 0;
};

void PrepareStretch(StretchJob* job, CComicSurface* dst, const tagComicStretch& r) {
  job->gathered = job->repeated = 0;
  const CComicSurface* src = r.src;
  const int dx = r.dx, dy = r.dy, dw = r.dw, dh = r.dh, sx = r.sx, sy = r.sy, sw = r.sw, sh = r.sh;
  if (!dst || !src || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Columns go through a scratch as wide as the view: columns at or past it are never copied.
  const int W = dst->Width(), H = dst->Height();
  const int cols = std::min(dw, W);
  // The destination columns that land inside both surfaces form one run [first, last].
  int first = -1, last = -1;
  std::vector<int>& srcCol = job->srcCol;
  srcCol.resize(static_cast<size_t>(cols));
  // Source column sx + i * sw / dw, stepped without a division per column: four interleaved steps of
  // four columns each (one chain would wait on its own carries), the carry taken without a branch as it
  // comes and goes unpredictably at a fractional ratio.
  int* column = srcCol.data();
  const int64_t step4 = 4 * static_cast<int64_t>(sw);
  const int64_t stepQ = step4 / dw;
  const int stepR = static_cast<int>(step4 % dw);
  int64_t colQ[4];
  int colR[4];
  for (int k = 0; k < 4; ++k) {
    colQ[k] = sx + k * static_cast<int64_t>(sw) / dw;
    colR[k] = static_cast<int>(k * static_cast<int64_t>(sw) % dw);
  }
  // Columns past the int range are past every surface: they are kept at its end.
  for (int i = 0; i < cols; i += 4) {
    for (int k = 0; k < 4; ++k) {
      if (i + k < cols) column[i + k] = static_cast<int>(std::min<int64_t>(colQ[k], INT_MAX));
      colR[k] += stepR;
      const int carry = colR[k] >= dw;
      colQ[k] += stepQ + carry;
      colR[k] -= carry * dw;
    }
  }
  // Columns grow with i: the run inside both surfaces is one stretch of i.
  const int srcW = src->Width();
  for (int i = std::max(0, -dx); i < cols && dx + i < W; ++i) {
    if (column[i] < 0) continue;
    if (column[i] >= srcW) break;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return;
  // Columns grow with i, so once inside the run stays inside up to its last column.
  const int n = last - first + 1;
  job->n = n;
  const int* col = srcCol.data() + first;
  const bool identity = col[n - 1] - col[0] == n - 1;
  RowGather& gather = job->gather;
  if (!identity) PlanGather(col, n, src->Width(), &gather);
  // Destination rows dy + j, j in [j0, j1), lie inside the surface; source rows stop at rowEnd.
  const int j0 = std::max(0, -dy), j1 = std::min(dh, H - dy);
  if (j0 >= j1) return;
  const int rowEnd = std::min(src->Height(), sy + sh);
  const size_t most = static_cast<size_t>(j1 - j0);
  job->gatherD.resize(most);
  job->gatherS.resize(most);
  job->repeatD.resize(most);
  job->repeatFrom.resize(most);
  uint16_t** gd = job->gatherD.data();
  const uint16_t** gs = job->gatherS.data();
  uint16_t** rd = job->repeatD.data();
  uint16_t** rf = job->repeatFrom.data();
  size_t gathered = 0, repeated = 0;
  const bool vector = !identity && gather.level > 0;
  const bool scalar = !identity && !gather.scalar.empty();
  const bool inPlace = dst == src;
  int64_t lastRow = -1;
  uint16_t* lastD = nullptr;
  // Source row sy + j * sh / dh, stepped without a division per row.
  const int rowStepQ = sh / dh, rowStepR = sh % dh;
  int64_t rowQuotient = static_cast<int64_t>(j0) * sh / dh;
  int rowRemainder = static_cast<int>(static_cast<int64_t>(j0) * sh % dh);
  for (int j = j0; j < j1; ++j) {
    const int64_t sr = sy + rowQuotient;
    rowRemainder += rowStepR;
    const int carry = rowRemainder >= dh;
    rowQuotient += rowStepQ + carry;
    rowRemainder -= carry * dh;
    if (sr >= rowEnd) break;
    if (sr < 0) continue;
    uint16_t* d = dst->Row(dy + j) + dx + first;
    if (sr == lastRow) {
      rd[repeated] = d;
      rf[repeated++] = lastD;
    } else if (identity) {
      std::memmove(d, src->Row(static_cast<int>(sr)) + col[0], static_cast<size_t>(n) * 2);
    } else {
      const uint16_t* s = src->Row(static_cast<int>(sr));
      if (vector) {
        gd[gathered] = d;
        gs[gathered++] = s;
      }
      if (scalar) {
        for (int i : gather.scalar) d[i] = s[col[i]];
      }
    }
    if (!inPlace) {
      lastRow = sr;
      lastD = d;
    }
  }
  job->gathered = gathered;
  job->repeated = repeated;
}

// In order: a repeated row may itself be the source of the next one.
void CopyRepeatedRows(const StretchJob& job) {
  for (size_t k = 0; k < job.repeated; ++k) {
    std::memcpy(job.repeatD[k], job.repeatFrom[k], static_cast<size_t>(job.n) * 2);
  }
}

void FinishStretch(const StretchJob& job) {
  GatherRows(job.gatherD.data(), job.gatherS.data(), job.gathered, job.gather);
  CopyRepeatedRows(job);
}

bool Overlap(const tagComicStretch& a, const tagComicStretch& b) {
  return a.dx < b.dx + b.dw && b.dx < a.dx + a.dw && a.dy < b.dy + b.dh && b.dy < a.dy + a.dh;
}

}  // namespace

void ComicStretchCopy(CComicSurface* dst, int dx, int dy, int dw, int dh, const CComicSurface* src, int sx, int sy,
                      int sw, int sh) {
  thread_local StretchJob job;
  PrepareStretch(&job, dst, tagComicStretch{dx, dy, dw, dh, src, sx, sy, sw, sh});
  FinishStretch(job);
}

void ComicStretchCopyPair(CComicSurface* dst, const tagComicStretch& a, const tagComicStretch& b) {
  thread_local StretchJob first, second;
  PrepareStretch(&first, dst, a);
  // Interleaving keeps the result of one copy after the other only when neither reads or writes
  // what the other writes.
  const bool apart = !Overlap(a, b) && a.src != dst && b.src != dst;
  if (!apart || first.gather.level != 2) {
    FinishStretch(first);
    PrepareStretch(&second, dst, b);
    FinishStretch(second);
    return;
  }
  PrepareStretch(&second, dst, b);
  if (second.gather.level != 2) {
    FinishStretch(first);
    FinishStretch(second);
    return;
  }
  // Four rows of one, then four rows of the other: twice the reads in flight.
  const size_t rows = std::max(first.gathered, second.gathered);
  for (size_t k = 0; k < rows; k += 4) {
    GatherWideBatch(first.gatherD.data(), first.gatherS.data(), first.gathered, k, first.gather);
    GatherWideBatch(second.gatherD.data(), second.gatherS.data(), second.gathered, k, second.gather);
  }
  CopyRepeatedRows(first);
  CopyRepeatedRows(second);
}

uint16_t ComicColor565(uint32_t c) {
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
