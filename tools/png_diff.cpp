// Compares two PNG pictures of the same size, pixel by pixel (the bytes of
// the files may differ: each encoder deflates its own way).
//
//   png_diff A.png B.png [DIFF.png]
//
// Prints one line: "differing N maxDelta D meanDelta M box x0 y0 x1 y1 psnr P
// over2 K", the pixels whose RGB differs, the largest difference of one
// channel, the mean absolute channel difference over the whole picture, the
// box around the differing pixels (-1s when none), the peak signal-to-noise
// ratio of the RGB channels in dB ("inf" when equal) and the pixels that
// differ by more than 2 in a channel. DIFF.png, when given, shows each
// difference amplified 4 times. Exit status 0 when the pictures were read,
// 2 when either could not be or their sizes differ.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
};

bool readPicture(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_diff A.png B.png [DIFF.png]\n");
        return 2;
    }
    Picture a, b;
    if (!readPicture(argv[1], a) || !readPicture(argv[2], b)) {
        std::fprintf(stderr, "png_diff: cannot read %s\n", !a.width ? argv[1] : argv[2]);
        return 2;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "png_diff: sizes differ\n");
        return 2;
    }
    long differing = 0, x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    int maxDelta = 0;
    double total = 0, squares = 0;
    long over2 = 0;
    std::vector<png_byte> diff(a.rgba.size(), 0);
    for (png_uint_32 y = 0; y < a.height; ++y) {
        for (png_uint_32 x = 0; x < a.width; ++x) {
            size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
            bool differs = false;
            int largest = 0;
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(a.rgba[i + c] - b.rgba[i + c]);
                total += d;
                squares += static_cast<double>(d) * d;
                largest = d > largest ? d : largest;
                if (d)
                    differs = true;
                if (d > maxDelta)
                    maxDelta = d;
                diff[i + c] = static_cast<png_byte>(d * 4 > 255 ? 255 : d * 4);
            }
            diff[i + 3] = 255;
            if (largest > 2)
                ++over2;
            if (!differs)
                continue;
            ++differing;
            if (x0 < 0 || static_cast<long>(x) < x0) x0 = x;
            if (y0 < 0 || static_cast<long>(y) < y0) y0 = y;
            if (static_cast<long>(x) > x1) x1 = x;
            if (static_cast<long>(y) > y1) y1 = y;
        }
    }
    const double channels = static_cast<double>(a.width) * a.height * 3;
    char psnr[32] = "inf";
    if (squares > 0)
        std::snprintf(psnr, sizeof psnr, "%.2f", 10.0 * std::log10(255.0 * 255.0 / (squares / channels)));
    std::printf("differing %ld maxDelta %d meanDelta %.4f box %ld %ld %ld %ld psnr %s over2 %ld\n", differing,
                maxDelta, total / channels, x0, y0, x1, y1, psnr, over2);
    if (argc > 3) {
        png_image out{};
        out.version = PNG_IMAGE_VERSION;
        out.width = a.width;
        out.height = a.height;
        out.format = PNG_FORMAT_RGBA;
        if (!png_image_write_to_file(&out, argv[3], 0, diff.data(), 0, nullptr))
            return 2;
    }
    return 0;
}
