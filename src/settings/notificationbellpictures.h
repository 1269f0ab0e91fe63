/*
 * Holds the bell pictures as text constants, so the button needs no image files at run time. The
 * text has to be decoded from Base64 before it can be loaded as a PNG. The constants are inline,
 * so several sources can include the header and still share one definition of each.
 */
#pragma once

// The notification button's bells, 32 x 32 PNG images as Base64 text: Breeze's "notifications" icon (see
// resources/pictures/README.md) drawn by tools/picture-maker with the form "bell".
namespace NotificationBellPictures {

// While the pointer is over the button.
inline constexpr const char white[]
    = "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAACXBIWXMAAA7EAAAOxAGVKw4bAAABbUlEQVRYhe2UsUrDYBSFz7Vg"
      "wUnppCgFXeKioCDYwUUHcXByEsXJ1bfQh9CtCDrpUFz7AIoWrQ/gIIhYaZEiosLn0B+pbW2TtFHEfkvg3vufc5LcROrSpctfB9gB"
      "zoDp3zCfA16okAESP2U8AGSBV+DUmd8Cz8Bm1OYx4BzIAV5V3YAt4A1YizLABvAEJL/pb7un0RtVgANgv0l/0O3ElB+9nhAZPElX"
      "3zXN7E5SQdJ4VAFGnEEzCpKGOx4AiEtKSCq1GC1KGup4AEnz7nrRYi4naSGgdmuAIyDvY27RLWKqk+YrTnTJ53wWuAb6OmE+AZSA"
      "3QBnxoAH4BAIs+yfQh5wDxwDsYBnZ4AysAdYo5mGxRqRtKR1SY+S3oMEcPRLikuaNLO6/4efAClJoyGMazkxs2LgAM0AVvX1U86b"
      "2WU7mkHMPerJBNUJv52V9+qnFh1Auuruy8BsUI22dsCFWJaUlJQxs5t29br8Pz4AVUAib733T3MAAAAASUVORK5CYII=";

// The quoted pieces are joined into one text without anything between them, so their order and the
// closing "=" signs matter. As with the other array, a terminating zero follows the text, which
// makes sizeof one larger than the Base64 length.
inline constexpr const char grey[]
    = "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAACXBIWXMAAA7EAAAOxAGVKw4bAAACFklEQVRYhe2WO4hTQRSGvzMj"
      "CVipKQI+sBJWEcVWxEYFwQcKNoqCgnIfiVhaphMRbEIy5Lpi4aMJ2LiLyFpsL/i2sBEUCzEkaGPnnWOxqwTMJjfZRJv85Zkz//mY"
      "e/lnYKqppvrPktUaOOeuqeohEQnjOH7+TwFqtdp+Y8wCkAfmvffny+VyZ+IAzrn1wENgH/AK+ArsATao6pVSqTQ7MYBms2k7nc4z"
      "VTXW2tNBELwHUFVpNBqXVfUmcCGO4/tZ/MywAO12+6yqbvPen/g9HEBENIqiKnADuN5sNnMTAQAOq+qjcrn8qdeitbYGbGq1Wjsn"
      "BTADvFlpMQiCL0DbWrs9i9maEQC2GGPa/RpUtQ1szmI21AlUq9U8UPDefx/Q+k1VN44dIJfLHQAwxrzoa2rMSxE5OHaANE0vAu+i"
      "KPrYr897PwfsqNfre8cGUK/XT4nISWPM1UG9pVLpCbAoIreSJFm7agDn3C4RuS0is2EYPs6yx1p7CSimaXqnUqmsOGcgQJIkM8BT"
      "YLFQKERZhgMEQfBBRI4AR4vFYqKqPVN3YBQ75+4C54COqv7MCvBngMg6li6r3XEc/5UfA3NAVRsisrBsNuz8bn3uCbgaR+fcGbo+"
      "ozHmbRiGr4fxGCUJgaV/I03TB9017/08cGwYn1HuAgBUNZ+lNjGA5aO+11X6Ya2tDOszjjfhcWCriMwNSsippuqlXyRxuBkacIog"
      "AAAAAElFTkSuQmCC";

} // namespace NotificationBellPictures
