/* Doubles the radius of every circle in the exchange file named on the command line. */
#include <stdio.h>

#include <jwwgaibu/jwwgaibu_c.h>

int main(int argc, char** argv) {
  jww_drawing* drawing = NULL;
  jww_circle circle;
  jww_error error;
  int32_t count = 0, i;
  int status = 0;
  if (argc != 2) {
    fputs("usage: double-circles FILE\n", stderr);
    return 2;
  }
  if (jww_create(&drawing) != JWW_OK)
    return 1;
  if (jww_read_file(drawing, argv[1]) != JWW_OK) {
    jww_last_error(drawing, &error);
    fprintf(stderr, "%s (line %lld)\n", error.message, (long long)error.line);
    status = 1;
  } else {
    jww_count(drawing, JWW_KIND_CIRCLE, &count);
    for (i = 0; i < count; ++i) {
      jww_get(drawing, JWW_KIND_CIRCLE, i, &circle, sizeof circle);
      circle.R *= 2;
      /* jww_get fills a local struct, so the doubled radius reaches the drawing only through this
         call. */
      jww_set(drawing, JWW_KIND_CIRCLE, i, &circle, sizeof circle);
    }
    /* Reached only after a successful read, so a file that could not be read is left as it was. */
    if (jww_write_file(drawing, argv[1], NULL) != JWW_OK) {
      jww_last_error(drawing, &error);
      fprintf(stderr, "%s\n", error.message);
      status = 1;
    }
  }
  /* Success and failure meet here, so the drawing is destroyed once, after its error was printed. */
  jww_destroy(drawing);
  return status;
}
