two
1
pipe.pay
