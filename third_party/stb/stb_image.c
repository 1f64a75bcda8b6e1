// The one translation unit that holds stb's image decoder and PNG/JPEG encoder; every other file
// includes the headers for their declarations only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
