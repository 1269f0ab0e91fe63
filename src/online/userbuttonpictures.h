#pragma once

// The account button's pictures, PNG images as Base64 text: Breeze's "user" icon (see resources/pictures/README.md)
// in white on a round ground, drawn by tools/picture-maker with the forms "portrait" (64 x 64) and "badge" (32 x 32).
namespace UserButtonPictures {

// Signed out, 64 x 64.
inline constexpr const char signedOut[]
    = "iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAYAAACqaXHeAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAI8ElEQVR4nOWbf1CUxxnHP/ve"
      "HWc7egdG0agHavihCVgRJSBCTY06OmM6dgYbQWMFY+pkjKGTtDPpTE8z40wmGqPSxNEoBC1US9pMtTE1wSZBYzRRjKIopNooBgQO"
      "uTuiFY677R8cKsrPu/e9oP38d/vu+93v7ty777P7PivQmMWLXwptNbhSkDwmIBohooAhgAkY5K3WBDgBG1JWSqhAcFbvMhzatWt9"
      "nZb+hBaaT2dmxyvCky6lmCkgxh8xCWeEkB97pFK4O/fNE21F6qHaAGRkrDTJAbrlQpIpYbxaunci4JwU5Iqb7m0FBTlOlTT9Iy0r"
      "e3AQrJJSvgAEq+CpN9iFEJtbYFPRjjev+SPk8wBYrVbl31ccv5KS14GH/DHhBzYpxW+jwkz5a9as8fgi4NMALMrKjvBI+S6Q7Mv9"
      "GvC52+1esic/50Jfb+zzACzMzF4gkNu5PYP3F5wIuaxwx6aivtzU6wGwWq3KN1WOdcBv+mwtsGyItJhf7u0joetNpbS01UGOm46d"
      "wHK/rAWGpGuOm5HjIuf8o7z8U3dPlXv8B6SlrQ4ymBrfR4q56vgLEELudzlD5hcVrW7prprS3UWr1aoEDbK/e991HkCKuYaBjXlW"
      "q7XbPnZ78ZsqxzoJC9V1FkCESPfOW13S5RzQNtuzQX1XASdpwsTEs2VfHy3v7GKnc4D3PV9K/3vV+YrT7XZP6ixOuOcRsFqtijfI"
      "eVA6D2DS6XT5nc0H9xRUXnYuof9EeGqS/E2V45m7Czs8AmlZ2YMNUlbyw8X2WmPD2BxVuGVLY3tBh39AEKziwe08wBCajavuLLj1"
      "D8jIWGmSRt0lNF7SCiFIiP8JkyfFMnzYUACu1tZzvLSMY8e/1rLpdgeNAzCE5+a+3gSgby+WA3TLkdp2/qHBISxf+jQxj0YB4Ha3"
      "RapjR1uY+vgkysoTeSdvNw3X7Bq6kCHNuJYDb8DtARDenRzNCB36EGutL/HjHw3g8BfHOXDwEFVV1QBYLCOYPSOFaUmTee3V3/H7"
      "Neupq2/QzIuETNpiHKkDeDoze7KAV7RqUAhB9vOZjBgeylvbdvH+vo9otDvweDx4PB4a7Q6Ol5Zxtbae5MR4wi0jOHTkuFZ2AIbG"
      "xifsKys9VqMAKMKTrmVrKVOnMD76ET4p+YIjx0q7rHfkWCmflBxlfHQEKVOnaGkJpMgA71tASjFTy7YSE+IA2Lv/YI919+4vbrtn"
      "ykQtLYEUTwIoixe/FOrv1nVPjBoxjO+v3+jVc11X38D1GzcYNXK4lpYAYtOWrhyqtBpcKVq3pAgFl8vV6/otLS4U0e1CVRX0QklV"
      "kDymdUO19TZCgs0Em3teXgSbTYQEm6mtt2ltC4F4VBEQrXVDJ0+3rUSnpyT1WHd6SmKHezQmWvF+q9OUA8Ul1FytY/68WYwdE9Zl"
      "vbFjwvjFU7OorqnjQHGJ1rYAonSxcYmvoHH46/F4uPhtFU+kJpKanIDb7eFyVTWt3khwgNHInFnTWbEsA0VReCNnO7aGxh5U1UC0"
      "iPTMFxuAwQFojeiosTy3dCHDQocgpaT6atuH3xHDQxFCUFtnY2ven6movBgIOwANIj3zxRbAEKgWjcYg5s2ZwZT4CQwP9S6G6ur5"
      "6sRp9n14kObmbjdx1aYl4APQz2jR05acEJBHoB2DQU+w2YzZNBAAh/N77A4HLldrIG0ANOlpy8zQfABCQsykJE1hYux4IiJGo1M6"
      "Bjpuj4cLFy9xquw8h458qfGSuB3h1AM2YLRWTQSbBzF/3mx+mvI4Br0eV2sr5ysucLW2HrvD6a1jYviwoURHjiUqYgzz583is8PH"
      "+Nvef2J3NGllDZA2PVJWIsRkLeQnxIxjxbIMTIMGcuW7Gv7+QTHHT56hpaXzic5oDCJ+YgxPzX2SGdOnMmXSBLbsKOD0mfNa2AOo"
      "1MXEJcYIIZ5QW3nmz6bx/LOLUIQg709/ZXv+X6i6UnNrF6gz3G43Vd/VcPCzI1xrtBMfF0NqcgJN31/n4n8uq20R4D1d7KTEIQKx"
      "QE3V1OQEsp5J41qjnVdfy6HsbEWfNb69dIWvSk8THxdDUkIcDdfsXLr8nZo2kci3FL3LcEhN0fCwkSxbsgC7w8nadW9TXeN7llt1"
      "TR1r172N3eEka8kCwsNGqugUWqWnRNm1a32dhDNqCOp0On6dmY6iKORs3Ultnf8ruto6Gzlbd6IIwXNLF6LT9SqloTeUFeXl1CsA"
      "QsiP1VBMTownzDKCj/51WNVwtqLyIgeKSwgPG0lyYrw6okIWg3dLzCOVQjU0Z89IobXVzd4PitWQ68C+Dw/S2upm1oxp6ggKWQDe"
      "Adid++YJAef80Rs18mFGh4/iyxOnbr3f1cTuaOLLE6cYE25h1MiH/VQT5YXbN5fC7U9jUgpy/ZGMjhgDwKkyv8axW9q1oyPH+KUj"
      "IBdvyu2teFTcdG8DfI4/Bw0ayOWqas5V9DlVr9ecq7jA5apqzCZ/vtyLRiOGbbd+3XkpIyt7jZTyD36o3w+sKczduLr9R4cVSQts"
      "om1t8KBiw9i86c6CDi/V8pNH/xszMckmBD8PrK+A8XzhO388emfBPZvvUWGmfODzgFkKHJ9HWsw77y7sNEnql0tWPqLT6UppO9Xx"
      "IND7JCmAPfk5FxBymfa+AoOQZHWVSd5lYF128lh5bFyiCej5a0b/ZkNh3saNXV3s9gNcpMX8MlKqEib/QBREWswvd1fh/z5Zuse1"
      "ZXn5p+5xEXPe0xtvRgCxqhnUEikLXU0hC3vqPPTwCLRTVLS6JcJiXsT9kTu8ITIseHFvOg8+HJlJz1qVhhQ76H+ptE4hySrI2/he"
      "X27y6dCUN07Ip/+k1Pp8aMqnNIw9+TkXIi3mVClFJqBdPlvP2IClkRZzqi+dBxUOTqavWBHiTT9dRcAOTopGkJsxNm+6M+/XJyW1"
      "LGVkrDRh1D8LMkvLo7MgdhgxbGtPdVVBU3VE+rIXJiFFhjcVzd9XZxlCFiNkgXcbq38enu6KtKUrh+qFkioQj9KWjxQFYgjIu47P"
      "CydIG1AJVEhkeav0lBTl5dRr6e9/8ZI1FkIxJPIAAAAASUVORK5CYII=";

// Signed in, until the avatar has arrived, 64 x 64.
inline constexpr const char signedIn[]
    = "iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAYAAACqaXHeAAAACXBIWXMAAA7EAAAOxAGVKw4bAAAIf0lEQVR4nO2ba2xUxxWAv3P3"
      "rtcmZu21eZlXgdrYUBNCgECwIW0JoUGp1DRJo0BSAqSoVYUtooDaVK1BSls1tCaASCvUUEzAUQRV1UZJFUHUFIyBIlKSOMYGQwsE"
      "XIztxWte3tfpj/WCAb/33sVB+f7t3Llnzpy9M3PmzBnBZma8VDOIQGCmYHwNNBsYCwwA3ED/1mrNgA+oB46BVCvhz3A695b/NrPO"
      "Tv3EepEqecurJxPW+SBzgNwYBVaA7sKQ0n1rsw+DqBVaRrHMANOWHXebElwqIosVxlklty0CR1V1c1DNTQc3ZPkskhkbDy6vSDPC"
      "jkKQAiDVAp26w0XQ9WEjtG7/2tzGWAT13gBFauQ3VT+vyqtAeixKxEC9KivLPdklrJZwbwT0ygAPLq/INMLmFiCvN+/bwD4NOxaW"
      "b8g60dMXe2yAvIKq7yH8kRszeF/BJ/BC2bqcHT15qfsGKFIj31u1RkVe7LFqcURUi8s8OSu6OyS6ZYDxqyoSUr3OLYI+E5t6caPU"
      "6wkuqlyV6++qYpcGGL+qIsHjNf8CzLNEtfjxntcTfLwrIxidiihSI9Xr3MIXr/MA8zxe808Uaad97PRhvrdqzRfos2+P+fneqjWd"
      "VehwCLTO9m9br1P8UeGp8tdydrb3rF0DtK7zH9H3lrre4tOw4/72/ITbh0CRGq1Ozt3SeQC3GKGS9uaD2wpmeKsX0nc8PCvJm9FU"
      "9f1bC28aApGNjXmMO+fb2029+P1jy35/rzdacNMXENnV3bWdBxiAy1nYtuD6FzBt2XG3aYROYfOWVgS+PrE/syYkM2JQAgBn6vzs"
      "+fQS/zjSbGfTUby4+Mq+V3OaAcxoqSnBpSC2dn6wx8lPnxnClLH9AAiGIsGdnBGJzJns5lD1ZX791v+ouxi0Uw2PtOhS4Hdw3QAq"
      "ItWLLY013cLQdCebV4wiOdHg/UM+du71UnOuBYDMoS6enOVh7hQ3W38ymsVr/su5hoBtuigsBi0GUQHIW141hTCH7GpQBDb8eAT3"
      "ZfZj1dZadn/UfjRrzmQ3Rc9l8O+aKxRsPIPa+I+I6pSy9eMORybBsM63ryl4dGoK92X242/7mzrsPMCuwz7eOdDEpMx+PDo1xU6V"
      "UGEBXF8FZI6djc2eFPGptu1u6LLum7sidb45yV4/TFQeBjBmvFQziNhD150yakgCviuhbo3rcw0Bmq+EGD0kwU6VUGHCzGXHBxoE"
      "AjNtbQkwDMEf6P6AbgkohmHDkcUthIzgLCNyYmMvZ+sDDEgxSXObXdZNd5sMSDE5W2/fKhBFVMYbrcdVtrK/8hIA357e9cT2WGud"
      "6Ds2k20QOauzlR17vJyu8/P83HTGjUzssN64kYksmpvOqfN+duzxdljPMoSxBpGDSlvxB5RXttfiEOH1gpEsmJ1GkuvGNiTJZbBg"
      "dhqvF4zEEOGXpbU9mjNiYIDkFVY1AGnxaG3imCRenp/BsAFOwgqn6yLxypGDEjAkMlf8qrSWj09ejYc6AA2SV1jlB5zxajExweDZ"
      "2Wk8NDGZ4QMjS93nF/z88+NLbPugkWv+Xp1w9RZ/3A3Qx/CbRJIT4jIEoiQ4hXS3SVr/yLLY2BykwReM17hvS7NJJDPDdgMMTDH5"
      "1tQUpo+/h9xRiThucXRCYaXy1DUOHL3M3//VZPeWOIrPJJKWMsquFtLcJovmpvPYtBScphAIKkdOXOVMnZ/G5kgn0/qbjBiUwL1j"
      "kpgwOonn56bz7oEmNr/fQKPPVkPUm8AxYIod0qfl3MPPn80gNdnBydoWtu5qpKziUocTXWKCQX5uMs/NSeM7eak8NLE/r2yr5WDV"
      "ZTvUA+WYY+T0ZbnAN6yW/d38VIqeG4oIFO88z2/ePs/J2pbrUaD2CIaUk7Ut/LX8IhcuBsnPTWbeAyk0XQ5x9PQ1q1UE2Gkq4c/E"
      "4lypeQ+ksPyJwdRdDPDiHz7n1PkuD2lvQhXeOdDEJ/+5SvEPh7P8icG0BJR3DzZZqqeKVho4nXutFJo1zMXKpwfT4AtSsPFMjzvf"
      "llPn/RRsPEODL8jKpweTNcxloabgCJt7jNY8vAorBJoO4WfzM3AYQlHJOUt2dGfrAxSVnENEeHl+BqbDmq9VlE/3bsi60OqQ6y4r"
      "hD4y2U3mMBd/3uu11J39+ORVdu7xkjXMxSOT3ZbIVNHdEA2JGVJqhdAnZ6USCClv7o4pc61dtn3QSCCkPDHTmsi9KNuh1QD71mYf"
      "Fjgai8AxGS7GDk/kwyPNNNiwdjf6gnx4pJnsEYmMyYh1LtDKsvU5H8GNoKiq6uZYRE4YnQTAgaM2rdnAgVZ/4N4xSTHJEdgcTbm9"
      "vikPqrkJuNhboanJDmrOtnDkhH1b2SM1V6k520Jaf0csYrzqkk3RHzdNqXmFR1eD/CIW6X0dEV1d9tq4VdHfN50Oh43QOiJ7g7uV"
      "eloC69oW3GSA/WtzG1VZGV+d4oeKrmibGwDtZIiUe7JLgH1x0yp+7CtPydl6a+HtOUKrJaxhx0IicYK7BZ+GHQvbS59tN0+wfEPW"
      "CYEX7NcrPqiwpKNM8g4TJcvW5ewQ1WL71IoPolrcUY4gdJEpWubJWQFY4ibfEZTtrX3okM5zhVdL2OsJLgLes1KvOPGeNy24uKu0"
      "+c4NAFSuyvV7PcHHFXnLOt1sp7Q7meLw5YWJnsfC8gurnlJ4g76XSutTYUlnE1579Cq8MmPZ8a+KESqh76TUxu/S1HWK1JjhrV4o"
      "whru5LU50RXlKTlb43ptri35P/rEg8tZqCqFxO/ipFdE19MSWHerb99TLL066zSCPwBZYufVWdA31CWboqmuFsi0GpX8gqr7VVgg"
      "Kg+rMCEWaaJ8qqK7RdkeCWP10cvTHTFz2fGBISM4S1TGA9lIF9fnlWNAtYpWOsLmnr0bsi7Yqd//AWy1G4/usr3yAAAAAElFTkSu"
      "QmCC";

// The pointer is over the button while signed out, 32 x 32.
inline constexpr const char hover[]
    = "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAACXBIWXMAAA7EAAAOxAGVKw4bAAADYUlEQVRYhbXXXYhVVRgG4Gft"
      "hk7jTyIY6Az2Z8QYFCIoTvQzlQRZWgRdlNBdGKkXEyTiXMwoOoGBQgMhSDf96EURplEZkWIR/sAYFiladFFzFFLMnHE8g3NWF/sc"
      "j804nr2H8YUFe6/1fft999nfOuv9gqxYHQsmewJL8QCaKgOKlfEr9hiwT08oZXlsqBvREZtd0Sl4GVMyyu0X7RR12RyK4xPQHhsV"
      "dOBNNGYkHolBbFGyydYwmF3AujhLtEu0cJzEI1kOC17QHU7XF7AuPqTsSzRPCHkNfRJLdIdjYwtYE5skjqgV10SjT2LBtb9EcnWp"
      "PTZK7LqJ5NAs2qU9Xq2pmoC04BbcRPIU0cIKF6qfoCM2G3ZKjmq/JaHljvT6xN8Ml3PJGFR2n82h2ACVfZ6Z/LF72P4if15I72dP"
      "47XPOPBHZgGNEp1YEXTG25ScxeQsmc238/3rPP8BP59J5x6cyeev8ug2+v7NLKLfgBmJkras5LB8HtsO1shJr7cd5JV5mclhikna"
      "Eul/e2bcNZ1T50bP/3aOu6fnEkCwLJEeLJlxtMhTc0bPPzmH3r6cAqK5iZz7/sOjPH4vq1opNKRjVWtamB/9lFNA0BSsjRdlP+XA"
      "jMm880z61vDd77z1FWcHcgqgf1wCqphya+UpQ+PJTlMbpEbi/qwZs6fRtZjnWoiVuYAvTtD5LX9dyCWgL5eA9kdY/TBv76PjG85c"
      "TOdnTmVpCwdW0PMjW3/ISB8VG6Q2qq1e7MpWnm1h/rv8c/n/a2cusv0In/7CJ8spXeG9gxkEBMcT7KkXt+hO3ljESx+PJr8W5wfT"
      "mJWtaU5dRLsTA/ah/0ZxGxaz9uuUoB7OD6axGxbXDe13yf5ETyiJdo4VNbXA/Gb2nqxPXsXek2lOdZeMgR16Qin1A1GX1ECOQjny"
      "9PsMDWcXMDSc5sSxQwaVradqSFLrvOV6kQND9N7QWF8fvcU0dwxsqdr1miMq2SQ4nJ8qJ4LDCjbWbq/FujhL2RET74iruIEphe5w"
      "WmIJ8p5rWcmXjOwNklFh3eGYxIIJ/hyHKm9+bOTCaAGpiNMua8MmY+yOjLgk2Kig7XpdEVma0zWxSdCVuzllh7L1429OR2J1LJik"
      "TbBMNFfQpFasfaKi4Lhot0v2Z23P/wPoZgcop/VbDwAAAABJRU5ErkJggg==";

} // namespace UserButtonPictures
